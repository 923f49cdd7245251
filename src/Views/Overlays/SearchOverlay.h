#pragma once

#include "Core/Editor/MatchHighlights.h"
#include "Core/Find/PositionMap.h"
#include "Features/Find/FindSearch.h"
#include "OverlayEditor.h"
#include "OverlayPanel.h"

#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class AppState;
class OverlayEditor;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Find" / "Find and Replace" over the current document. Every change of the query, of a
// toggle or of the text starts a search on a worker; matches are highlighted while the panel
// is open, the first one at or after the caret is selected, Return and Shift+Return step
// through them, and the replace row replaces through the editor (one undo step each).
class SearchOverlay : public OverlayPanel {
    Q_OBJECT
public:
    static constexpr int width = 400;
    // How long a search may run before the label says so.
    static constexpr int searchingHintDelay = 100;

    SearchOverlay(AppState& state, OverlayEditor& editor, QWidget* parent = nullptr);
    ~SearchOverlay() override;

    QLabel* title() const { return m_title; }
    QLineEdit* findField() const { return m_findField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QToolButton* caseSensitiveToggle() const { return m_caseToggle; }
    QToolButton* regexToggle() const { return m_regexToggle; }
    QPushButton* replaceButton() const { return m_replaceButton; }
    QPushButton* replaceAllButton() const { return m_replaceAllButton; }
    QWidget* replaceRow() const { return m_replaceRow; }
    // "3 of 12", "No results", "Searching…" or the reason an expression is invalid.
    QLabel* resultLabel() const { return m_resultLabel; }

    int matchCount() const;
    // Index of the selected match, -1 when none is.
    int currentIndex() const { return m_current; }
    bool isSearching() const { return m_search.isRunning(); }
    // The matches found so far, in document positions.
    const MatchRanges& matches() const;

    void selectNext();
    void selectPrevious();
    // Replaces the selected match and selects the next; with none selected, selects one.
    void replaceCurrent();
    void replaceAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A closed panel is deleted later; its search and highlights go at once.
    void hideEvent(QHideEvent* event) override;

private:
    void applyMode();
    void restartSearch();
    void takeBatch(std::shared_ptr<const MatchChunk> batch, bool done);
    // The searched text, ready for the matcher, and where a match stands in it.
    QString searchedText();
    Find::TextMatch textMatch(const MatchRange& match) const;
    void selectIndex(int index);
    // The selected match when the editor's selection still is exactly it.
    std::optional<int> selectedMatch() const;
    void updateLabel();
    bool resultsAreCurrent() const;

    AppState& m_state;
    // The panel can outlive the editor access when the window goes: it is retired late.
    QPointer<OverlayEditor> m_editorGuard;
    OverlayEditor& m_editor;
    QLabel* m_title;
    QLineEdit* m_findField;
    QToolButton* m_caseToggle;
    QToolButton* m_regexToggle;
    QLabel* m_resultLabel;
    QWidget* m_replaceRow;
    QLineEdit* m_replaceField;
    QWidget* m_buttonRow;
    QPushButton* m_replaceButton;
    QPushButton* m_replaceAllButton;

    Find::FindSearch m_search;
    Find::Matcher m_matcher;
    Find::Snapshot m_searched; // the text the matches were found in
    Find::PositionMap m_positions;
    bool m_positionsBuilt = false;
    quint64 m_revision = 0;
    std::shared_ptr<MatchHighlights> m_highlights; // also the list of matches
    int m_current = -1;
    bool m_done = false;
    int m_origin = 0;                     // matches are selected from here on
    std::optional<int> m_originAfterEdit; // where to go on after a replacement
    QTimer m_searchingHint;
};
