/*
 * Keeps extra cursors over a text view's document as a sorted vector of unique positions and
 * applies edits at all of them. insertText and deleteBackward edit inside one edit block with
 * m_editing set, so onContentsChange ignores their signals. Afterwards they shift the positions by
 * arithmetic and record a Step holding the cursors before and after, keyed by the undo depth. Any
 * other document change reaches onContentsChange: it restores a Step when the undo and redo depths
 * show an Undo or Redo, and otherwise shifts cursors with follow. Every change ends in normalise,
 * which clamps, snaps, sorts and dedups the positions, and in publish, which emits at once but
 * hands carets to the view on a zero-delay timer.
 */
#include "MultiCursorManager.h"

#include "Core/Editor/LineBreakBridge.h"
#include "SelectionManager.h"
#include "Style/SystemColors.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>

MultiCursorManager::MultiCursorManager(EditorTextView* textView, QObject* parent) : QObject(parent) {
    setTextView(textView);
}

QColor MultiCursorManager::multiCursorColor() {
    QColor color = SystemColors::color(SystemColor::blue);
    color.setAlphaF(0.5f);
    return color;
}

void MultiCursorManager::setTextView(EditorTextView* textView) {
    // Setting the same view keeps the cursors. A new view drops both the cursors and the steps,
    // because positions and undo depths belong to a single document.
    if (textView == m_view)
        return;
    disconnect(m_changeConnection);
    m_view = textView;
    m_positions.clear();
    if (textView && textView->document())
        m_changeConnection = connect(textView->document(), &QTextDocument::contentsChange, this,
                                     &MultiCursorManager::onContentsChange);
    if (textView && textView->document()) {
        // The depth baselines are taken now, so the first change is compared against this
        // document's state.
        m_undoDepth = textView->document()->availableUndoSteps();
        m_redoDepth = textView->document()->availableRedoSteps();
    }
    m_steps.clear();
    publish();
}

QList<Cursor> MultiCursorManager::cursors() const {
    QList<Cursor> list;
    list.reserve(qsizetype(m_positions.size()));
    for (int position : m_positions)
        list.append(Cursor{position});
    return list;
}

std::optional<Cursor> MultiCursorManager::primaryCursor() const {
    if (m_positions.empty())
        return std::nullopt;
    // The primary cursor is the lowest position, not the view's own caret.
    return Cursor{m_positions.front()};
}

int MultiCursorManager::documentEnd() const {
    if (!m_view || !m_view->document())
        return -1;
    // characterCount includes the document's closing paragraph separator, so "ab" has a count of 3
    // and a last position of 2.
    return m_view->document()->characterCount() - 1;
}

// This runs only with a view. Without one, documentEnd returns −1 and addCursor's range check
// turns every position away before reaching it.
int MultiCursorManager::snap(int position) const {
    // Typing inside a surrogate pair would split the character.
    const QTextDocument* document = m_view->document();
    // A position between a high and a low surrogate moves back to the pair's start: with a pair at
    // 4–5, position 5 becomes 4.
    if (position > 0 && document->characterAt(position).isLowSurrogate() &&
        document->characterAt(position - 1).isHighSurrogate())
        return position - 1;
    return position;
}

void MultiCursorManager::addCursor(int position) {
    if (position < 0 || position > documentEnd())
        return;
    position = snap(position);
    // A binary search keeps the vector sorted and drops a position already held.
    const auto at = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    if (at != m_positions.end() && *at == position)
        return;
    m_positions.insert(at, position);
    publish();
}

void MultiCursorManager::removeCursor(int position) {
    const auto at = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    if (at == m_positions.end() || *at != position)
        return;
    m_positions.erase(at);
    publish();
}

void MultiCursorManager::reset() {
    if (m_positions.empty())
        return;
    m_positions.clear();
    publish();
}

namespace {

// The position on `line` at `column`, capped at the line's length with its break, less one:
// the end of a line that has a break, before the last character of the last line.
int positionInLine(const QTextBlock& line, int column) {
    const int textLength = line.length() - 1;
    // Last line "abc" has length 4 and textLength 3, so the cap is 2 and column 10 lands before
    // 'c'. A middle line "abc" has a cap of 3, which lands on its break.
    const int cap = line.next().isValid() ? textLength : std::max(textLength - 1, 0);
    return line.position() + std::min(column, cap);
}

} // namespace

void MultiCursorManager::addCursorAbove() {
    if (m_positions.empty() || !m_view)
        return;
    // Above works from the first cursor and below from the last, so repeated calls extend the
    // column one line further each time. The column counts positions from the line's start.
    const QTextBlock block = m_view->document()->findBlock(m_positions.front());
    const QTextBlock above = block.previous();
    if (above.isValid())
        addCursor(positionInLine(above, m_positions.front() - block.position()));
}

void MultiCursorManager::addCursorBelow() {
    if (m_positions.empty() || !m_view)
        return;
    const QTextBlock block = m_view->document()->findBlock(m_positions.back());
    const QTextBlock below = block.next();
    if (below.isValid())
        addCursor(positionInLine(below, m_positions.back() - block.position()));
}

void MultiCursorManager::addCursorsToAllOccurrences(const QString& text) {
    if (!m_view)
        return;
    const auto hits = SelectionManager::findOccurrences(*m_view->document(), text);
    if (hits.isEmpty())
        return;
    // Hit ends are appended unsorted, and one normalise sorts them and merges any that match
    // cursors already held.
    for (const auto& hit : hits)
        m_positions.push_back(hit.position + hit.length);
    normalise();
    publish();
}

void MultiCursorManager::addCursorsToLineEnds(int from, int to) {
    if (!m_view)
        return;
    const int end = documentEnd();
    // A reversed range is clamped so that to equals from, which covers only from's line.
    from = std::clamp(from, 0, end);
    to = std::clamp(to, from, end);
    const QTextDocument* document = m_view->document();
    const QTextBlock last = document->findBlock(to);
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        // The position of the line's break, or of the document's end on the last line.
        m_positions.push_back(block.position() + block.length() - 1);
        if (block == last)
            break;
    }
    normalise();
    publish();
}

void MultiCursorManager::insertText(const QString& text) {
    if (!m_view || m_positions.empty() || text.isEmpty())
        return;
    QTextDocument* document = m_view->document();
    const int before = document->characterCount();
    m_editing = true;
    QTextCursor cursor(document);
    // m_editing makes onContentsChange ignore these inserts; the positions are fixed up by
    // arithmetic below instead.
    cursor.beginEditBlock();
    // From the last cursor back, so the positions still to be used stay where they are.
    for (auto it = m_positions.rbegin(); it != m_positions.rend(); ++it) {
        cursor.setPosition(*it);
        LineBreakBridge::insert(cursor, text);
    }
    cursor.endEditBlock();
    m_editing = false;
    std::vector<int> previous = m_positions;
    // The growth is measured from the document, not from text.length(), and shared out evenly.
    // Cursors at 2 and 5 inserting "xy" add 4, so added is 2 and they move to 2 + 2 = 4 and 5 + 4
    // = 9.
    const int added = (document->characterCount() - before) / int(m_positions.size());
    for (std::size_t i = 0; i < m_positions.size(); ++i)
        m_positions[i] += int(i + 1) * added;
    remember(std::move(previous));
    publish();
}

void MultiCursorManager::deleteBackward() {
    if (!m_view || m_positions.empty())
        return;
    QTextDocument* document = m_view->document();
    // A cursor at the start of the document keeps length 0 and deletes nothing.
    std::vector<int> lengths(m_positions.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < m_positions.size(); ++i) {
        const int position = m_positions[i];
        if (position <= 0)
            continue;
        // A separator is one position whatever break it stands for; a pair goes whole.
        lengths[i] = position >= 2 && document->characterAt(position - 1).isLowSurrogate() &&
                             document->characterAt(position - 2).isHighSurrogate()
                         ? 2
                         : 1;
        any = true;
    }
    if (!any)
        return;
    m_editing = true;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Back to front, as in insertText, so the positions still to be used stay valid.
    for (std::size_t i = m_positions.size(); i-- > 0;) {
        if (lengths[i] == 0)
            continue;
        cursor.setPosition(m_positions[i] - lengths[i]);
        cursor.setPosition(m_positions[i], QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    m_editing = false;
    std::vector<int> previous = m_positions;
    int removed = 0;
    // A running total: each cursor moves back by what was removed at it and at every cursor before
    // it. Cursors at 3 and 7 go to 2 and 5, while cursors at 1 and 2 both reach 0 and normalise
    // merges them.
    for (std::size_t i = 0; i < m_positions.size(); ++i) {
        removed += lengths[i];
        m_positions[i] -= removed;
    }
    normalise();
    remember(std::move(previous));
    publish();
}

void MultiCursorManager::remember(std::vector<int> before) {
    const QTextDocument* document = m_view->document();
    m_undoDepth = document->availableUndoSteps();
    m_redoDepth = document->availableRedoSteps();
    // Steps at or beyond the new depth describe edits that were undone or replaced, and are
    // dropped before the new one is stored; only the latest 100 are kept.
    std::erase_if(m_steps, [this](const Step& step) { return step.undoDepth >= m_undoDepth; });
    m_steps.push_back({m_undoDepth, std::move(before), m_positions});
    if (m_steps.size() > 100)
        m_steps.erase(m_steps.begin());
}

void MultiCursorManager::onContentsChange(int position, int removed, int added) {
    if (m_editing)
        return;
    const QTextDocument* document = m_view->document();
    const int undoDepth = document->availableUndoSteps();
    const int redoDepth = document->availableRedoSteps();
    // The depths count single commands, not edit blocks: only the direction tells.
    const bool undone = undoDepth < m_undoDepth && redoDepth > m_redoDepth;
    const bool redone = undoDepth > m_undoDepth && redoDepth < m_redoDepth;
    // An Undo finds the step keyed by the depth before it, a Redo by the depth after it. An edit
    // taking the depth from 3 to 4 is stored under 4: Undo back to 3 looks up the old depth 4, and
    // Redo returns to 4 and looks up 4.
    const int stepDepth = undone ? m_undoDepth : undoDepth;
    if (!undone && !redone) // a new edit: what was undone can no longer be redone
        std::erase_if(m_steps, [this](const Step& step) { return step.undoDepth > m_undoDepth; });
    m_undoDepth = undoDepth;
    m_redoDepth = redoDepth;
    if (undone || redone) {
        const auto step = std::find_if(m_steps.begin(), m_steps.end(),
                                       [stepDepth](const Step& s) { return s.undoDepth == stepDepth; });
        if (step != m_steps.end()) {
            m_positions = undone ? step->before : step->after;
            normalise();
            publish();
            return;
        }
    }
    // Changes with no matching step, such as the view's own typing, fall back to shifting the
    // cursors.
    follow(position, removed, added);
}

void MultiCursorManager::follow(int position, int removed, int added) {
    if (m_positions.empty())
        return;
    // lower_bound finds the first cursor at or after the change; those before it stay put.
    const auto first = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    if (first == m_positions.end())
        return; // every cursor stands before the change
    const int removedEnd = position + removed;
    for (auto it = first; it != m_positions.end(); ++it) {
        // With position 10, 3 removed and 1 added, a cursor at 15 goes to 13 and cursors at 10 or
        // 11 go to 10. For a pure insert, a cursor exactly at the position is at removedEnd and
        // moves forward.
        if (*it >= removedEnd)
            *it += added - removed;
        else if (removed != added) // the same length both ways is a change of format only
            *it = position;
    }
    normalise();
    publish();
}

void MultiCursorManager::normalise() {
    const int end = documentEnd();
    for (int& position : m_positions)
        position = snap(std::clamp(position, 0, std::max(end, 0)));
    // Sorting then deduplicating restores the sorted, unique rule after clamping or shifting has
    // brought cursors together.
    std::sort(m_positions.begin(), m_positions.end());
    m_positions.erase(std::unique(m_positions.begin(), m_positions.end()), m_positions.end());
}

void MultiCursorManager::publish() {
    // The view gets the carets once the current work is done: adding thousands of cursors
    // one by one then hands them over once.
    if (m_view && !m_publishPending) {
        m_publishPending = true;
        // The timer is bound to this object, so it never runs after the manager is gone. The view
        // is checked again because the QPointer may have cleared in the meantime. Below two
        // cursors, the view gets an empty list.
        QTimer::singleShot(0, this, [this] {
            m_publishPending = false;
            if (m_view)
                m_view->setExtraCarets(
                    isMultiCursorMode() ? QList<int>(m_positions.begin(), m_positions.end()) : QList<int>{},
                    multiCursorColor());
        });
    }
    // cursorsChanged is emitted on every call; only the hand-over to the view is coalesced.
    emit cursorsChanged();
}
