#pragma once

#include "Core/Editor/EditorTextView.h"
#include "LineCommands.h"

#include <QColor>
#include <QPointer>
#include <functional>
#include <optional>

class AutoCompleteManager;
class FindBar;
class FindBarHost;
class KelvoEditorContainer;
class MultiCursorManager;
class SelectionManager;

// The extended editor's text view: line commands on Ctrl chords, typed bracket and quote
// pairs, completion keys, and the bracket that matches the one before the caret.
// Every command is one undoable edit.
class KelvoTextView : public EditorTextView {
    Q_OBJECT
public:
    explicit KelvoTextView(QWidget* parent = nullptr);

    // The container whose managers this view uses, set by the view's owner. A manager counts
    // only while it serves this very view (the owner points it here), so completion or
    // cursors of another view never edit this text.
    KelvoEditorContainer* editorContainer() const { return m_container; }
    void setEditorContainer(KelvoEditorContainer* container) { m_container = container; }

    // Space between the view's edges and its text (below the find bar while it shows).
    void setTextInsets(int left, int top, int right, int bottom);

    // The find bar Ctrl+F shows above the text; made on first use.
    FindBar* findBar();
    bool isFindBarShown() const;

    // Held for the container's owner; the view draws no line band and no guides.
    QColor currentLineHighlightColor = QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.3f);
    bool showIndentGuides = true;
    QColor indentGuideColor = QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.5f);
    int tabWidth = 4;

    // The bracket matching the one before the caret (document position), if any. Painted
    // by the paint step for marked ranges in matchingBracketColor(), never set as a format.
    std::optional<int> matchingBracketPosition() const { return m_matchingBracket; }
    static QColor matchingBracketColor();
    // Characters the bracket search walked over so far (it stops at the match, so this grows
    // with the distance to it, not with the text).
    qint64 bracketCharactersScanned() const { return m_bracketCharactersScanned; }

signals:
    // The matching bracket moved or went: the marked ranges need painting again.
    void matchingBracketChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using Command =
        std::function<std::optional<LineCommands::TextEdit>(QStringView, LineCommands::Selection)>;

    // The container's completion when the container serves this view.
    AutoCompleteManager* completion() const;
    MultiCursorManager* cursors() const;
    SelectionManager* selections() const;
    void triggerCompletion();
    // Takes the container's extra cursors away; false when there were none.
    bool dismissExtraCursors();
    bool handleCommandChord(QKeyEvent* event);
    bool typePair(QKeyEvent* event);
    // Runs a line command on the lines around the selection as one undoable edit.
    void runLineCommand(const Command& command);
    void updateBracketMatching();
    void setMatchingBracket(std::optional<int> position);

    QPointer<KelvoEditorContainer> m_container;
    std::optional<int> m_matchingBracket;
    qint64 m_bracketCharactersScanned = 0;
    bool m_announcedWindow = false;
    FindBarHost* m_findBarHost;
};
