#include "SourceEncoding.h"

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
            return Declaration{name, lineAt(code, match.capturedStart(1))};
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
    if (extension == u"py" || extension == u"rb") {
        // Python (PEP 263) and Ruby read "coding:" or "coding=" (also in "encoding:", emacs' and
        // vim's forms) in a comment on line 1 or 2. Any comment there counts, in any case.
        static const QRegularExpression pattern(
            QStringLiteral(R"(#[^\n]*?coding[ \t]*[:=][ \t]*([-_.A-Za-z0-9]+))"),
            QRegularExpression::CaseInsensitiveOption);
        return firstForeign(code, firstTwoLines(code), pattern);
    }
    if (extension == u"php") {
        // declare(encoding='...') counts wherever it stands.
        static const QRegularExpression pattern(
            QStringLiteral(R"(declare\s*\(\s*encoding\s*=\s*['"]?([-_.A-Za-z0-9]+))"),
            QRegularExpression::CaseInsensitiveOption);
        return firstForeign(code, code, pattern);
    }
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
