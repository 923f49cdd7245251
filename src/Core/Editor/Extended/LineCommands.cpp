#include "LineCommands.h"

#include <algorithm>

namespace LineCommands {

namespace {

bool isBreakUnit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A position inside a CR LF pair means the position before it.
int normalised(QStringView text, int pos) {
    pos = std::clamp(pos, 0, int(text.size()));
    if (pos > 0 && pos < text.size() && text[pos - 1] == u'\r' && text[pos] == u'\n')
        --pos;
    return pos;
}

int lineStart(QStringView text, int pos) {
    while (pos > 0 && !isBreakUnit(text[pos - 1]))
        --pos;
    return pos;
}

// End of the line holding `pos`, after its break.
int lineEndWithBreak(QStringView text, int pos) {
    while (pos < text.size() && !isBreakUnit(text[pos]))
        ++pos;
    return pos + breakLengthAt(text, pos);
}

bool isLineStart(QStringView text, int pos) {
    return pos == 0 || isBreakUnit(text[pos - 1]);
}

int shifted(int pos, int from, int removed) {
    if (pos <= from)
        return pos;
    return pos >= from + removed ? pos - removed : from;
}

// Nothing when the removal would bring a lone CR and a line feed together: the saved text
// would read back as one CR LF break, losing a line.
std::optional<TextEdit> removal(QStringView text, int from, int removed, Selection selection) {
    const int to = from + removed;
    if (from > 0 && text[from - 1] == u'\r' && to < text.size() && text[to] == u'\n')
        return std::nullopt;
    TextEdit edit{from, removed, {}, {}};
    edit.after = {shifted(selection.anchor, from, removed), shifted(selection.position, from, removed)};
    return edit;
}

// Never joins a lone CR and a line feed into one break: an inserted text that starts with
// a line feed right after a lone CR starts with a CR instead, and one that ends with a lone
// CR right before a line feed ends with a line feed.
TextEdit insertion(QStringView text, int at, QString inserted) {
    // A lone CR before the insertion and an LF starting it would read as one CR LF (a line
    // lost), and so would a CR ending it before an LF: such a run of breaks changes kind as a
    // whole, so that its own neighbours do not meet as one either.
    if (at > 0 && text[at - 1] == u'\r') {
        for (qsizetype i = 0; i < inserted.size() && inserted[i] == u'\n'; ++i)
            inserted[i] = u'\r';
    }
    if (at < text.size() && text[at] == u'\n') {
        for (qsizetype i = inserted.size() - 1; i >= 0 && inserted[i] == u'\r'; --i)
            inserted[i] = u'\n';
    }
    const int caret = at + int(inserted.size());
    return {at, 0, inserted, {caret, caret}};
}

// The text's own line ending: its first LF, CR LF or CR (a form feed or U+2028 is a
// character the user put there, no line ending), a line feed when it has none.
QString textBreak(QStringView text) {
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || text[i] == u'\r')
            return text.sliced(i, breakLengthAt(text, i)).toString();
    }
    return QStringLiteral("\n");
}

Selection normalised(QStringView text, Selection selection) {
    return {normalised(text, selection.anchor), normalised(text, selection.position)};
}

} // namespace

int breakLengthAt(QStringView text, int pos) {
    if (pos < 0 || pos >= text.size() || !isBreakUnit(text[pos]))
        return 0;
    return text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n' ? 2 : 1;
}

Range lineRange(QStringView text, Selection selection) {
    selection = normalised(text, selection);
    const int start = selection.start();
    const int end = selection.end();
    const int rangeEnd = end > start && isLineStart(text, end) ? end : lineEndWithBreak(text, end);
    return {lineStart(text, start), rangeEnd};
}

std::optional<TextEdit> toggleComment(QStringView text, Selection selection) {
    selection = normalised(text, selection);
    const Range range = lineRange(text, selection);
    const QStringView lines = text.sliced(range.start, range.end - range.start);
    qsizetype blank = 0;
    while (blank < lines.size() && (lines[blank] == u' ' || lines[blank] == u'\t'))
        ++blank;
    const QStringView rest = lines.sliced(blank);
    if (rest.startsWith(u"//"))
        return removal(text, range.start + int(blank), rest.startsWith(u"// ") ? 3 : 2, selection);

    qsizetype at = 0;
    while (at < lines.size() && lines[at].isSpace())
        ++at;
    if (at == lines.size()) {
        // Only whitespace: the marker goes before the final break, on the last line.
        qsizetype last = lines.size();
        if (last > 0 && isBreakUnit(lines[last - 1])) {
            --last;
            if (last > 0 && lines[last] == u'\n' && lines[last - 1] == u'\r')
                --last;
        }
        at = last;
    }
    return insertion(text, range.start + int(at), QStringLiteral("// "));
}

std::optional<TextEdit> decreaseIndent(QStringView text, Selection selection) {
    selection = normalised(text, selection);
    const Range range = lineRange(text, selection);
    const QStringView lines = text.sliced(range.start, range.end - range.start);
    if (lines.startsWith(u"    "))
        return removal(text, range.start, 4, selection);
    if (lines.startsWith(u'\t'))
        return removal(text, range.start, 1, selection);
    return std::nullopt;
}

TextEdit increaseIndent(QStringView text, Selection selection) {
    return insertion(text, lineRange(text, selection).start, QStringLiteral("    "));
}

TextEdit duplicateLines(QStringView text, Selection selection) {
    const Range range = lineRange(text, selection);
    QString copy = text.sliced(range.start, range.end - range.start).toString();
    const bool endsInBreak = range.end > range.start && isBreakUnit(text[range.end - 1]);
    if (!endsInBreak) {
        // A lone CR before a copy that starts with an LF would read as one CR LF: a line lost.
        const QString lineBreak = textBreak(text);
        copy.prepend(lineBreak == u"\r" && copy.startsWith(u'\n') ? QStringLiteral("\n") : lineBreak);
    }
    return insertion(text, range.end, copy);
}

TextEdit selectLines(QStringView text, Selection selection) {
    const Range range = lineRange(text, selection);
    return {range.start, 0, {}, {range.start, range.end}};
}

std::optional<QChar> closerFor(QChar opener) {
    switch (opener.unicode()) {
    case u'(':
        return QChar(u')');
    case u'[':
        return QChar(u']');
    case u'{':
        return QChar(u'}');
    case u'"':
        return QChar(u'"');
    case u'\'':
        return QChar(u'\'');
    default:
        return std::nullopt;
    }
}

TextEdit typePair(QStringView text, Selection selection, QChar opener, QChar closer) {
    selection = normalised(text, selection);
    const int caret = selection.start() + 1;
    return {selection.start(), selection.end() - selection.start(), QString(opener) + closer, {caret, caret}};
}

QString applied(QStringView text, const TextEdit& edit) {
    QString out = text.toString();
    out.replace(edit.from, edit.removed, edit.inserted);
    return out;
}

} // namespace LineCommands
