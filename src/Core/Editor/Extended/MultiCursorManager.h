#pragma once

#include "Core/Editor/EditorTextView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

// One extra insertion point. Positions are the document's: a CR LF is one position, so no
// cursor ever stands between its two characters.
struct Cursor {
    int position = 0;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

// Extra cursors over a text view, kept as sorted document positions (no QTextCursor each:
// the document walks every live QTextCursor at each edit). The cursors follow the text: an
// edit before one moves it, one inside a removed range goes to the range's start, and
// cursors that meet become one. The view's own caret is not one of them.
class MultiCursorManager : public QObject {
    Q_OBJECT
public:
    explicit MultiCursorManager(EditorTextView* textView = nullptr, QObject* parent = nullptr);

    // Extra carets are painted in system blue at half strength, 2 wide, from two cursors on.
    static QColor multiCursorColor();

    EditorTextView* textView() const { return m_view; }
    void setTextView(EditorTextView* textView);

    QList<Cursor> cursors() const;
    const std::vector<int>& positions() const { return m_positions; }
    // Positions looked up in the document so far to keep cursors off the middle of a
    // character: an edit asks about the cursors at its edges, not about every cursor.
    qint64 positionsChecked() const { return m_positionsChecked; }
    bool isMultiCursorMode() const { return m_positions.size() >= 2; }
    std::optional<Cursor> primaryCursor() const;

    // Ignores positions outside the text and positions already held.
    void addCursor(int position);
    void removeCursor(int position);
    void reset();
    // A cursor on the line above the first cursor / below the last one, at the same column
    // or the end of that line when it is shorter.
    void addCursorAbove();
    void addCursorBelow();
    // A cursor after every literal, case-sensitive hit of `text` in the user's text.
    void addCursorsToAllOccurrences(const QString& text);
    // A cursor at the end of every line that meets the document range [from, to].
    void addCursorsToLineEnds(int from, int to);

    // Types `text` at every cursor; line breaks in it keep their kind. One undo step.
    void insertText(const QString& text);
    // Deletes the character (a whole surrogate pair or line break) before every cursor.
    // One undo step.
    void deleteBackward();

signals:
    void cursorsChanged();

private:
    void follow(int position, int removed, int added);
    void onContentsChange(int position, int removed, int added);
    void remember(std::vector<int> before);
    int documentEnd() const; // the last valid position
    int snap(int position) const;
    void normalise();
    void publish();

    QPointer<EditorTextView> m_view;
    QMetaObject::Connection m_changeConnection;
    std::vector<int> m_positions; // sorted, unique
    bool m_editing = false;
    mutable qint64 m_positionsChecked = 0;
    bool m_publishPending = false;
    // The cursors before and after each of our own edits, by the undo depth after it, so
    // that Undo and Redo put them back instead of collapsing them onto the changed span.
    struct Step {
        int undoDepth;
        std::vector<int> before;
        std::vector<int> after;
    };
    std::vector<Step> m_steps;
    int m_undoDepth = 0;
    int m_redoDepth = 0;
};
