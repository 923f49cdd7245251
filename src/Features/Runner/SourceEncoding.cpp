#include "SourceEncoding.h"

#include "Services/PlainLine.h"

#include <QRegularExpression>

namespace SourceEncoding {

namespace {

// The line (from 1) on which `position` lies, counting LF, CR and CR LF breaks.
int lineAt(QStringView code, qsizetype position) {
    int line = 1;
    for (qsizetype i = 0; i < position && i < code.size(); ++i) {
        if (code[i] == u'\n' || (code[i] == u'\r' && (i + 1 >= code.size() || code[i + 1] != u'\n')))
            ++line;
    }
    return line;
}

// The text up to the end of its second LF-ended line: it holds the first two lines under every
// way of breaking lines (CR alone, CR LF, LF), which is where Python and Ruby look.
QStringView firstTwoLines(QStringView code) {
    const qsizetype first = code.indexOf(u'\n');
    if (first < 0)
        return code;
    const qsizetype second = code.indexOf(u'\n', first + 1);
    return second < 0 ? code : code.left(second);
}

std::optional<Declaration> firstForeign(QStringView code, QStringView searched,
                                        const QRegularExpression& pattern) {
    QRegularExpressionMatchIterator it = pattern.globalMatch(searched);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        if (!isUtf8Name(name))
            return Declaration{name, lineAt(code, (searched.data() - code.data()) + match.capturedStart(1))};
    }
    return std::nullopt;
}

// "coding:" or "coding=" (also in "encoding:", emacs' and vim's forms) in a comment, in any case.
// Python allows no space before the ":" and Ruby any; both are taken.
const QRegularExpression& magicComment() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(#[^\n]*?coding[ \t\v\f\r]*[:=][ \t\v\f\r]*([-_.A-Za-z0-9]+))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

std::optional<Declaration> pythonDeclaration(QStringView code) {
    // PEP 263: a comment on line 1 or 2.
    return firstForeign(code, firstTwoLines(code), magicComment());
}

// The lines as Ruby reads them: ended by LF only (a CR stays part of its line).
QList<QStringView> rubyLines(QStringView code) {
    QList<QStringView> lines;
    qsizetype start = 0;
    while (start <= code.size()) {
        const qsizetype end = code.indexOf(u'\n', start);
        lines.append(code.mid(start, (end < 0 ? code.size() : end) - start));
        if (end < 0)
            break;
        start = end + 1;
    }
    return lines;
}

bool isRubyShebang(QStringView line) {
    if (line.startsWith(QChar(0xFEFF)))
        line = line.mid(1);
    return line.startsWith(u"#!");
}

// The encoding an interpreter switch names: -K's letter, or the value of -E and the long forms
// ("ext", "ext:int" and ":int"). UTF-8 when every name in it means UTF-8.
std::optional<QString> foreignSwitchValue(QStringView value) {
    for (QStringView part : value.split(u':', Qt::SkipEmptyParts))
        if (!isUtf8Name(part))
            return value.toString();
    return std::nullopt;
}

std::optional<QString> foreignKcode(QChar letter) {
    switch (letter.toLower().unicode()) {
    case u'u':
        return std::nullopt;
    case u'e':
        return QStringLiteral("EUC-JP");
    case u's':
        return QStringLiteral("Windows-31J");
    case u'n':
        return QStringLiteral("ASCII-8BIT");
    default:
        return QStringLiteral("-K") + letter;
    }
}

// Ruby takes switches from a "#!" line (the first, or a later one when the first names another
// program): -K sets the source encoding, -E and --encoding the encoding of what the program
// reads. Every switch that names an encoding other than UTF-8 is taken, wherever the line is.
std::optional<QString> foreignRubySwitch(QStringView line, qsizetype* at) {
    const QList<QStringView> words = line.split(u' ', Qt::SkipEmptyParts);
    QList<QStringView> tokens;
    for (QStringView word : words)
        for (QStringView token : word.split(u'\t', Qt::SkipEmptyParts))
            tokens.append(token);
    const auto nextToken = [&tokens](qsizetype i) {
        return i + 1 < tokens.size() ? tokens[i + 1] : QStringView();
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QStringView token = tokens[i];
        *at = token.data() - line.data();
        if (token.startsWith(u"--")) {
            const qsizetype equals = token.indexOf(u'=');
            const QStringView name = equals < 0 ? token : token.left(equals);
            if (!name.contains(u"encoding", Qt::CaseInsensitive))
                continue;
            const QStringView value = equals < 0 ? nextToken(i) : token.mid(equals + 1);
            if (auto foreign = foreignSwitchValue(value))
                return foreign;
            continue;
        }
        if (!token.startsWith(u'-'))
            continue;
        for (qsizetype j = 1; j < token.size(); ++j) {
            const QChar option = token[j];
            if (option == u'K') {
                if (j + 1 < token.size()) {
                    if (auto foreign = foreignKcode(token[j + 1]))
                        return foreign;
                    ++j;
                }
                continue;
            }
            if (option == u'E') {
                const QStringView value = j + 1 < token.size() ? token.mid(j + 1) : nextToken(i);
                if (auto foreign = foreignSwitchValue(value))
                    return foreign;
                break;
            }
            // Switches whose argument is the rest of the word.
            if (QStringView(u"CIreFxiW0").contains(option))
                break;
        }
    }
    return std::nullopt;
}

std::optional<Declaration> rubyDeclaration(QStringView code) {
    if (auto declared = firstForeign(code, firstTwoLines(code), magicComment()))
        return declared;
    const QList<QStringView> lines = rubyLines(code);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (!isRubyShebang(lines[n]))
            continue;
        qsizetype at = 0;
        if (const std::optional<QString> foreign = foreignRubySwitch(lines[n], &at))
            return Declaration{*foreign, lineAt(code, lines[n].data() - code.data() + at)};
        // A "#!" line after the first starts the program when the first names another one, and
        // the magic comment may then stand on it or the line after it.
        const QStringView searched =
            n + 1 < lines.size() ? code.mid(lines[n].data() - code.data(),
                                            lines[n + 1].data() + lines[n + 1].size() - lines[n].data())
                                 : lines[n];
        if (auto declared = firstForeign(code, searched, magicComment()))
            return declared;
    }
    return std::nullopt;
}

// What stands between PHP's words: white space and comments of every kind (an unclosed one runs
// to the end).
qsizetype skipPhpGap(QStringView code, qsizetype i) {
    while (i < code.size()) {
        if (code[i].isSpace()) {
            ++i;
        } else if (code.mid(i).startsWith(u"/*")) {
            const qsizetype end = code.indexOf(u"*/", i + 2);
            i = end < 0 ? code.size() : end + 2;
        } else if (code[i] == u'#' || code.mid(i).startsWith(u"//")) {
            while (i < code.size() && code[i] != u'\n' && code[i] != u'\r')
                ++i;
        } else {
            break;
        }
    }
    return i;
}

// The end of one directive's value: the "," or ")" that closes it outside quotes and brackets.
qsizetype endOfPhpValue(QStringView code, qsizetype i) {
    int depth = 0;
    while (i < code.size()) {
        const QChar c = code[i];
        if (c == u'\'' || c == u'"') {
            for (++i; i < code.size() && code[i] != c; ++i)
                if (code[i] == u'\\')
                    ++i;
            ++i;
            continue;
        }
        const qsizetype afterGap = skipPhpGap(code, i);
        if (afterGap != i && !c.isSpace()) {
            i = afterGap;
            continue;
        }
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
        else if ((c == u')' || c == u',') && depth == 0)
            return i;
        ++i;
    }
    return i;
}

// declare(encoding='...') wherever it stands, in any case, with comments between its words and
// other directives beside it. Only a quoted UTF-8 name passes: any other value (a name built of
// pieces, escapes) is taken as foreign.
std::optional<Declaration> phpDeclaration(QStringView code) {
    static const QRegularExpression declareWord(QStringLiteral(R"(\bdeclare\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plainLiteral(QStringLiteral(R"(^(['"])([-_.A-Za-z0-9]+)\1$)"));
    static const QRegularExpression identifier(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*)"));
    QRegularExpressionMatchIterator it = declareWord.globalMatch(code);
    while (it.hasNext()) {
        qsizetype i = skipPhpGap(code, it.next().capturedEnd());
        if (i >= code.size() || code[i] != u'(')
            continue;
        while (true) {
            i = skipPhpGap(code, i + 1);
            const QRegularExpressionMatch name = identifier.match(code.mid(i));
            if (!name.hasMatch())
                break;
            i = skipPhpGap(code, i + name.capturedLength());
            if (i >= code.size() || code[i] != u'=')
                break;
            const qsizetype valueStart = skipPhpGap(code, i + 1);
            i = endOfPhpValue(code, valueStart);
            if (name.captured().compare(u"encoding", Qt::CaseInsensitive) == 0) {
                const QString value = code.mid(valueStart, i - valueStart).trimmed().toString();
                const QRegularExpressionMatch literal = plainLiteral.match(value);
                if (!literal.hasMatch() || !isUtf8Name(literal.capturedView(2))) {
                    QString shown = literal.hasMatch() ? literal.captured(2) : PlainLine::from(value);
                    if (shown.size() > 40)
                        shown = shown.left(40) + QChar(0x2026);
                    return Declaration{shown, lineAt(code, valueStart)};
                }
            }
            if (i >= code.size() || code[i] != u',')
                break;
        }
    }
    return std::nullopt;
}

} // namespace

bool isUtf8Name(QStringView name) {
    QString normal = name.toString().toLower();
    normal.replace(u'_', u'-');
    static const char* const names[] = {"utf-8",      "utf8",      "u8",        "utf",    "utf-8-sig",
                                        "utf-8-unix", "utf-8-dos", "utf-8-mac", "cp65001"};
    for (const char* known : names)
        if (normal == QLatin1StringView(known))
            return true;
    return false;
}

std::optional<Declaration> foreignDeclaration(QStringView code, QStringView extension) {
    if (extension == u"py")
        return pythonDeclaration(code);
    if (extension == u"rb")
        return rubyDeclaration(code);
    if (extension == u"php")
        return phpDeclaration(code);
    return std::nullopt;
}

QString refusalText(const Declaration& declaration, const QString& languageName) {
    return QStringLiteral("Line %1 declares the source encoding \u201C%2\u201D. %3 would read the code as "
                          "other text than the editor shows, so it is not run. Only UTF-8 code runs: "
                          "declare utf-8 or remove the declaration.")
        .arg(declaration.line)
        .arg(declaration.encoding, languageName);
}

} // namespace SourceEncoding
