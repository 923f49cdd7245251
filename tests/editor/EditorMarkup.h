#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>

// Editor states written as text: "|" is the caret, "[...]" a selection (the caret at
// its end). "a[bc]d" selects "bc"; "ab|cd" puts the caret between b and c.
namespace markup {

struct State {
    QString text;
    int anchor = 0;
    int position = 0;
};

inline State parse(const QString& marked) {
    State state;
    int open = -1;
    for (QChar c : marked) {
        if (c == u'|') {
            state.anchor = state.position = int(state.text.size());
        } else if (c == u'[') {
            open = int(state.text.size());
        } else if (c == u']') {
            state.anchor = open;
            state.position = int(state.text.size());
        } else {
            state.text += c;
        }
    }
    return state;
}

// Puts the caret or selection of `marked` into `view`, whose text must be the same.
inline void place(QPlainTextEdit& view, const QString& marked) {
    const State state = parse(marked);
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(state.anchor);
    cursor.setPosition(state.position, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
}

// `text` (the user's text) with the view's caret or selection marked in it.
inline QString render(const QPlainTextEdit& view, const QString& text) {
    const QTextCursor cursor = view.textCursor();
    QString out = text;
    if (!cursor.hasSelection())
        return out.insert(cursor.position(), u'|');
    out.insert(cursor.selectionEnd(), u']');
    return out.insert(cursor.selectionStart(), u'[');
}

} // namespace markup
