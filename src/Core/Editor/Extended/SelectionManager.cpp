#include "SelectionManager.h"

#include "Core/Editor/LineBreakBridge.h"
#include "PaintedRangeLayers.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The code point that ends at / starts at `index` of `text`, and its length in code units.
char32_t codePointBefore(QStringView text, qsizetype index, int* length) {
    const QChar c = text[index - 1];
    if (c.isLowSurrogate() && index >= 2 && text[index - 2].isHighSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(text[index - 2], c);
    }
    *length = 1;
    return c.unicode();
}

char32_t codePointAt(QStringView text, qsizetype index, int* length) {
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text[index + 1]);
    }
    *length = 1;
    return c.unicode();
}

bool isWordCharacter(char32_t c) {
    return c == U'_' || QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

} // namespace

SelectionManager::SelectionManager(EditorTextView* textView, QObject* parent) : QObject(parent) {
    setTextView(textView);
}

void SelectionManager::setTextView(EditorTextView* textView) {
    if (m_view == textView)
        return;
    if (m_view) {
        setRanges({});
        disconnect(m_view, nullptr, this, nullptr);
    }
    m_view = textView;
    // A text kept at hand belonged to the view before.
    m_textSource = nullptr;
    if (!textView)
        return;
    // The other hits stay painted only while the selection made with them stands.
    connect(textView, &QPlainTextEdit::selectionChanged, this, [this] { setRanges({}); });
    connect(textView, &QPlainTextEdit::textChanged, this, [this] { setRanges({}); });
}

QList<SelectionManager::Range> SelectionManager::findOccurrences(const QTextDocument& document,
                                                                 QStringView needle) {
    if (needle.isEmpty())
        return {};
    return findOccurrences(LineBreakBridge::text(document), needle);
}

QList<SelectionManager::Range> SelectionManager::findOccurrences(QStringView haystack, QStringView needle) {
    QList<Range> hits;
    if (needle.isEmpty())
        return hits;
    // A CR LF is two characters of the user's text but one document position.
    qsizetype pairsCounted = 0;
    qsizetype scannedTo = 0;
    auto documentPosition = [&](qsizetype userOffset) {
        while (true) {
            const qsizetype pair = haystack.indexOf(u"\r\n", scannedTo);
            if (pair < 0 || pair + 1 >= userOffset) {
                scannedTo = pair < 0 ? haystack.size() : std::min(pair, userOffset);
                break;
            }
            ++pairsCounted;
            scannedTo = pair + 2;
        }
        return int(userOffset - pairsCounted);
    };
    // A hit may not split a CR LF: the pair is one break, so "\n" or "\r" alone is not in it.
    auto splitsPair = [&](qsizetype offset) {
        return offset > 0 && offset < haystack.size() && haystack[offset - 1] == u'\r' &&
               haystack[offset] == u'\n';
    };
    // The first unit is sought with the library's vectorised character search and the rest
    // compared in place: far cheaper per hit than a general string search.
    const QChar firstUnit = needle.front();
    const QStringView rest = needle.sliced(1);
    const auto next = [&](qsizetype from) -> qsizetype {
        const qsizetype last = haystack.size() - needle.size();
        while (from <= last) {
            const qsizetype at = haystack.indexOf(firstUnit, from);
            if (at < 0 || at > last)
                return -1;
            if (haystack.sliced(at + 1, rest.size()) == rest)
                return at;
            from = at + 1;
        }
        return -1;
    };
    // Counted first, so the list is made once at its size rather than grown (and its memory
    // touched) again and again.
    qsizetype count = 0;
    for (qsizetype at = next(0); at >= 0; at = next(at + needle.size()))
        ++count;
    hits.reserve(count);
    for (qsizetype at = next(0); at >= 0;) {
        if (splitsPair(at) || splitsPair(at + needle.size())) {
            at = next(at + 1);
            continue;
        }
        const int start = documentPosition(at);
        const int end = documentPosition(at + needle.size());
        hits.append({start, end - start});
        at = next(at + needle.size());
    }
    return hits;
}

qsizetype SelectionManager::selectAllOccurrences() {
    if (!m_view)
        return 0;
    const QTextCursor selection = m_view->textCursor();
    if (!selection.hasSelection())
        return 0;
    const QString needle =
        LineBreakBridge::text(*m_view->document(), selection.selectionStart(), selection.selectionEnd());
    QList<Range> hits;
    if (m_textSource) {
        hits = findOccurrences(QStringView(m_textSource()), needle);
    } else {
        const QString text = LineBreakBridge::text(*m_view->document());
        m_charactersRead += text.size();
        hits = findOccurrences(QStringView(text), needle);
    }
    if (hits.isEmpty())
        return 0;
    const qsizetype count = hits.size();
    QTextCursor first(m_view->document());
    first.setPosition(hits.first().position);
    first.setPosition(hits.first().position + hits.first().length, QTextCursor::KeepAnchor);
    m_view->setTextCursor(first); // clears the old painted ranges
    setRanges(std::move(hits));
    return count;
}

QList<SelectionManager::Range> SelectionManager::selectedRanges() const {
    QList<Range> all;
    if (!m_selected)
        return all;
    all.reserve(m_others.size() + 1);
    all.append(*m_selected);
    for (Range range : m_others) {
        range.color = QColor();
        all.append(range);
    }
    return all;
}

void SelectionManager::setRanges(QList<Range> ranges) {
    if (ranges.isEmpty() && !m_selected)
        return;
    if (ranges.isEmpty()) {
        m_selected.reset();
        m_others.clear();
    } else {
        m_selected = ranges.first();
        // Dropping the first entry moves the list's start; nothing is copied.
        ranges.removeFirst();
        const QColor color = EditorTextView::selectionColor();
        for (Range& range : ranges)
            range.color = color;
        m_others = std::move(ranges);
    }
    if (m_view)
        PaintedRangeLayers::set(*m_view, PaintedRangeLayers::Layer::occurrences, m_others,
                                EditorTextView::selectionColor());
}

void SelectionManager::selectWord() {
    if (!m_view)
        return;
    QTextCursor cursor = m_view->textCursor();
    const QTextBlock block = cursor.block();
    const QString text = block.text();
    const qsizetype caret = cursor.position() - block.position();
    qsizetype start = caret;
    qsizetype end = caret;
    int length = 0;
    while (start > 0 && isWordCharacter(codePointBefore(text, start, &length)))
        start -= length;
    while (end < text.size() && isWordCharacter(codePointAt(text, end, &length)))
        end += length;
    if (start == end)
        return;
    cursor.setPosition(block.position() + int(start));
    cursor.setPosition(block.position() + int(end), QTextCursor::KeepAnchor);
    m_view->setTextCursor(cursor);
}

namespace {

// The whole lines the cursor's selection (or caret) touches, with the last one's break.
std::pair<int, int> lineRange(const QTextCursor& cursor) {
    QTextDocument* document = cursor.document();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    QTextBlock last = document->findBlock(cursor.selectionEnd());
    if (cursor.hasSelection() && last != first && cursor.selectionEnd() == last.position())
        last = last.previous(); // a selection that ends at a line's start does not take that line
    const QTextBlock after = last.next();
    const int end = after.isValid() ? after.position() : document->characterCount() - 1;
    return {first.position(), end};
}

} // namespace

void SelectionManager::selectLine() {
    if (!m_view)
        return;
    QTextCursor cursor = m_view->textCursor();
    const auto [start, end] = lineRange(cursor);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_view->setTextCursor(cursor);
}

void SelectionManager::expandSelection() {
    if (!m_view)
        return;
    QTextCursor cursor = m_view->textCursor();
    if (!cursor.hasSelection()) {
        selectWord();
        if (!m_view->textCursor().hasSelection())
            selectLine();
        return;
    }
    const auto [start, end] = lineRange(cursor);
    if (cursor.selectionStart() == start && cursor.selectionEnd() == end) {
        cursor.select(QTextCursor::Document);
        m_view->setTextCursor(cursor);
        return;
    }
    selectLine();
}
