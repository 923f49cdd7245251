/*
 * Quotes one word for the shell and splits a command line back into words with a small state
 * machine over quotes and backslashes. Each word keeps its start and whether it began with an
 * unquoted tilde.
 */
#include "ShellQuoting.h"

namespace ShellQuoting {

namespace {
// The characters that quote() leaves bare; '=' counts only past the first character.
bool isPlainWordChar(QChar c, bool first) {
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    switch (u) {
    case u'@':
    case u'%':
    case u'+':
    case u':':
    case u',':
    case u'.':
    case u'/':
    case u'_':
    case u'-':
        return true;
    case u'=': // "=name" at the start of a word is an expansion in zsh
        return !first;
    default:
        return false;
    }
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
} // namespace

QString quote(const QString& word) {
    // An empty word is never plain: it becomes '' so that it stays a word.
    bool plain = !word.isEmpty();
    for (qsizetype i = 0; plain && i < word.size(); ++i)
        plain = isPlainWordChar(word[i], i == 0);
    if (plain)
        return word;
    QString quoted = word;
    // Each quote closes the quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

Words words(QStringView line) {
    Words result;
    enum class State { between, plain, single, dquote };
    State state = State::between;
    Word word;
    const auto finish = [&] {
        result.words.append(word);
        word = Word();
        state = State::between;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        switch (state) {
        case State::between:
            if (isBlank(c))
                continue;
            // A character that is not a blank opens a word, then falls through to be read as plain
            // text.
            word.start = i;
            word.plainTilde = c == u'~';
            state = State::plain;
            [[fallthrough]];
        case State::plain:
            if (isBlank(c)) {
                finish();
            } else if (c == u'\'') {
                state = State::single;
            } else if (c == u'"') {
                state = State::dquote;
            } else if (c == u'\\') {
                // A backslash as the last character marks the line open and adds nothing.
                if (i + 1 == line.size()) {
                    result.open = true;
                    break;
                }
                word.text += line[++i];
            } else {
                word.text += c;
            }
            break;
        case State::single:
            // Inside single quotes nothing is special but the closing quote.
            if (c == u'\'')
                state = State::plain;
            else
                word.text += c;
            break;
        case State::dquote:
            if (c == u'"') {
                state = State::plain;
            } else if (c == u'\\' && i + 1 < line.size() &&
                       (line[i + 1] == u'"' || line[i + 1] == u'\\' || line[i + 1] == u'$' ||
                        line[i + 1] == u'`')) {
                word.text += line[++i];
            } else {
                word.text += c;
            }
            break;
        }
    }
    // A word still being read at the end is kept even when unfinished: for 'ab it is ab, with open
    // set.
    if (state == State::single || state == State::dquote)
        result.open = true;
    if (state != State::between)
        result.words.append(word);
    // "ls " gives one word with endsInBlank true, while an empty line gives false.
    result.endsInBlank = state == State::between && !line.isEmpty();
    return result;
}

} // namespace ShellQuoting
