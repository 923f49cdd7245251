#pragma once

#include "AutoCompleteManager.h"
#include "Core/Editor/CodeFoldingManager.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/EditorTheme.h"
#include "Core/Editor/TextMirror.h"
#include "Core/Syntax/SyntaxHighlighter.h"
#include "KelvoEditorDelegate.h"
#include "Models/Language.h"

#include <QPointer>
#include <QWidget>

class FindBar;
class LineNumberView;
class MultiCursorManager;
class SelectionManager;

// The extended editor: a gutter beside a plain text view with its own text (exact line
// breaks, own undo) and its find bar, completion, extra cursors, selection commands and a
// fold manager, reporting edits and caret moves to a delegate. The text is not coloured:
// the highlighter only follows the theme. A KelvoTextView reaches the managers through its own
// editorContainer(), which its owner sets.
class KelvoEditorContainer : public QWidget {
    Q_OBJECT
public:
    explicit KelvoEditorContainer(QWidget* parent = nullptr);
    ~KelvoEditorContainer() override;

    EditorTextView* textView() const { return m_textView.data(); }
    AutoCompleteManager* autoCompleteManager() { return &m_autoCompleteManager; }
    CodeFoldingManager* codeFoldingManager() { return &m_codeFoldingManager; }
    LineNumberView* lineNumberView() const { return m_lineNumberView; }
    MultiCursorManager* multiCursorManager() const { return m_multiCursorManager; }
    SelectionManager* selectionManager() const { return m_selectionManager; }
    SyntaxHighlighter& highlighter() { return m_highlighter; }

    // The user's text with its own line breaks, patched edit by edit (an edit costs its own
    // length, not the text's).
    const QString& text() const { return m_text; }
    // Offset in text() of a position of the text view's document.
    qsizetype textPosition(int documentPosition) const { return m_mirror->textPosition(documentPosition); }
    // Position in the text view's document of an offset in text() (the start of a CR LF for
    // an offset between its two characters).
    int documentPosition(qsizetype textOffset) const;
    // Characters of the user's text copied or compared so far (here and by the mirror of the
    // line breaks): an edit adds its own length, reading the whole text back adds all of it.
    qint64 charactersCopied() const { return m_charactersCopied + m_mirror->charactersCopied(); }
    // Loads `text` outside the undo history.
    void setText(const QString& text);

    Language currentLanguage() const { return m_currentLanguage; }
    // The language the completion offers words of. Neither loading a text nor a language
    // finds folds: the fold manager stays as its owner leaves it, empty until asked
    // (codeFoldingManager()->detectFoldableRegions).
    void setCurrentLanguage(Language language);

    // The find bar Ctrl+F shows over the text view; made on first use.
    FindBar* findBar();

    // The delegate is held weakly: `object` must be the QObject that is the delegate.
    void setDelegate(QObject* object);
    KelvoEditorDelegate* delegate() const;

    bool showLineNumbers() const { return m_showLineNumbers; }
    void setShowLineNumbers(bool show);
    static constexpr int gutterWidth = 65;

    const EditorTheme& theme() const { return m_theme; }
    // Background, text and caret colours and the gutter's from the theme; the highlighter
    // takes the theme too, though nothing asks it to colour.
    void setTheme(const EditorTheme& theme);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void textEdited(int position, int charsRemoved, int charsAdded);
    void selectionMoved();
    CursorPosition positionAt(int documentPosition) const;
    void layOut();
    // False when the change left the text as it was (a change of format).
    bool patchText(int position, int charsRemoved, int charsAdded);
    void readTextBack();

    // Deleting the text view from outside leaves a container that does nothing.
    QPointer<EditorTextView> m_textView;
    LineNumberView* m_lineNumberView = nullptr;
    MultiCursorManager* m_multiCursorManager = nullptr;
    SelectionManager* m_selectionManager = nullptr;
    SyntaxHighlighter m_highlighter;
    AutoCompleteManager m_autoCompleteManager;
    CodeFoldingManager m_codeFoldingManager;
    TextMirror* m_mirror = nullptr;
    QString m_text;
    qint64 m_charactersCopied = 0;
    bool m_hadLoneCr = false; // the text had a lone CR break after the last edit
    Language m_currentLanguage = Language::swift;
    QPointer<QObject> m_delegate;
    bool m_showLineNumbers = true;
    EditorTheme m_theme = EditorTheme::monokai();
};
