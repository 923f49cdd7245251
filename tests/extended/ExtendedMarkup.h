#pragma once

#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/Extended/MultiCursorManager.h"
#include "Core/Editor/LineBreakBridge.h"

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

// Editor states with extra cursors written as the user's text: "|" is the caret, "[...]" a
// selection (the caret at its end), "‸" a cursor of the multi-cursor manager. A CR LF is two
// characters here but one document position, so offsets are converted both ways.
namespace xmarkup {

inline constexpr QChar cursorMark = QChar(0x2038);

struct State {
    QString text;
    int anchor = 0;
    int position = 0;
    std::vector<int> cursors; // offsets in `text`
};

inline State parse(const QString& marked) {
    State state;
    int open = -1;
    for (QChar c : marked) {
        const int here = int(state.text.size());
        if (c == u'|')
            state.anchor = state.position = here;
        else if (c == u'[')
            open = here;
        else if (c == u']')
            state.anchor = open, state.position = here;
        else if (c == cursorMark)
            state.cursors.push_back(here);
        else
            state.text += c;
    }
    return state;
}

// The document position of an offset in the user's text.
inline int toDocument(const QString& text, int offset) {
    int pairs = 0;
    for (int i = 1; i < offset && i < text.size(); ++i)
        if (text[i] == u'\n' && text[i - 1] == u'\r')
            ++pairs;
    return offset - pairs;
}

// The offset in the user's text of a document position.
inline int toUser(const QString& text, int position) {
    int offset = 0;
    for (int seen = 0; seen < position && offset < text.size(); ++seen)
        offset += (text[offset] == u'\r' && offset + 1 < text.size() && text[offset + 1] == u'\n') ? 2 : 1;
    return offset;
}

// The offset in the user's text of a document position, from the document's own breaks (two
// separators of kinds CR and LF side by side read as "\r\n" but are two lines).
inline int toUser(const QTextDocument& document, int position) {
    int offset = 0;
    QTextBlock block = document.begin();
    for (; block.isValid() && block.next().isValid() && block.next().position() <= position;
         block = block.next())
        offset +=
            block.length() - 1 + int(LineBreakBridge::breakText(LineBreakBridge::breakAfter(block)).size());
    return offset + (position - block.position());
}

// Loads the text, places the caret or selection and adds the manager's cursors.
inline void load(EditorTextView& view, MultiCursorManager& cursors, const QString& marked) {
    const State state = parse(marked);
    LineBreakBridge::load(*view.document(), state.text);
    QTextCursor cursor(view.document());
    cursor.setPosition(toDocument(state.text, state.anchor));
    cursor.setPosition(toDocument(state.text, state.position), QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    cursors.reset();
    for (int offset : state.cursors)
        cursors.addCursor(toDocument(state.text, offset));
}

// The view's user text with the caret ("|" only when `withCaret`) and the manager's cursors.
inline QString render(const EditorTextView& view, const MultiCursorManager& cursors, bool withCaret = false) {
    const QString text = LineBreakBridge::text(*view.document());
    std::vector<std::pair<int, QString>> marks;
    for (int position : cursors.positions())
        marks.push_back({toUser(*view.document(), position), QString(cursorMark)});
    if (withCaret) {
        const QTextCursor cursor = view.textCursor();
        if (cursor.hasSelection()) {
            marks.push_back({toUser(*view.document(), cursor.selectionStart()), "["});
            marks.push_back({toUser(*view.document(), cursor.selectionEnd()), "]"});
        } else {
            marks.push_back({toUser(*view.document(), cursor.position()), "|"});
        }
    }
    // Inserted from the back so earlier offsets stay right; at one offset the caret comes first.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QString out = text;
    for (const auto& [offset, mark] : marks)
        out.insert(offset, mark);
    return out;
}

} // namespace xmarkup
