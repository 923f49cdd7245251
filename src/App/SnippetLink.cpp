/*
 * Turns snippet link text into a Request, and explains why a link's code may not run. parse()
 * splits the raw text with splitComponents rather than a URL library, percent-decodes query names
 * and values as strict UTF-8, and requires the scheme, the host "open" and a code item. It then
 * decodes the code from URL-safe Base64 and reads the language, the run flag and the lesson items;
 * for each name, the first item with it decides. runRefusal stands apart from parsing: it checks
 * code for a declared non-UTF-8 source encoding and for line breaks other than LF and CR LF, and
 * joins the reasons into one text.
 */
#include "SnippetLink.h"

#include "Features/Runner/SourceEncoding.h"
#include "Services/TextUtilities.h"

#include <array>
#include <limits>

namespace SnippetLink {

namespace {

bool isAsciiAlpha(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char16_t c) {
    return c >= '0' && c <= '9';
}
using TextUtilities::hexDigitValue;

// A URL never carries raw whitespace or control characters, and every "%" starts an escape;
// text that breaks either rule is not a URL we split.
bool hasOnlyUrlCharacters(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Any character at or below space, and DEL, fails the whole text.
        if (c <= 0x20 || c == 0x7F)
            return false;
        if (c == '%') {
            // A '%' needs two hex digits inside the text: "a%2" fails because i + 2 reaches the
            // end.
            if (i + 2 >= text.size() || hexDigitValue(text[i + 1].unicode()) < 0 ||
                hexDigitValue(text[i + 2].unicode()) < 0)
                return false;
            // Skips the two digits so they are not read again as characters.
            i += 2;
        }
    }
    return true;
}

// Percent-escapes decoded, then read as strict UTF-8. Nothing when the bytes are not UTF-8.
std::optional<QString> percentDecoded(QStringView text) {
    // Text without '%' is returned as it is, without a round trip through UTF-8.
    if (!text.contains(u'%'))
        return text.toString();
    const QByteArray raw = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // percentDecoded is only called on pieces of text that passed hasOnlyUrlCharacters, and no
        // piece boundary can fall inside an escape, so both hex values here are valid.
        if (raw[i] == '%' && i + 2 < raw.size()) {
            // Each escape becomes one byte: "%41" gives 4 * 16 + 1 = 65.
            bytes.append(char(hexDigitValue(uchar(raw[i + 1])) * 16 + hexDigitValue(uchar(raw[i + 2]))));
            i += 2;
        } else {
            bytes.append(raw[i]);
        }
    }
    return TextUtilities::decodeUtf8Strict(bytes);
}

// The host of an authority ("user@host:port"); nothing when the port is not a number.
std::optional<QString> hostOfAuthority(QStringView authority) {
    // The last '@' ends the user part, so an '@' inside the user info does not split the host.
    const qsizetype at = authority.lastIndexOf(u'@');
    QStringView hostPort = at >= 0 ? authority.mid(at + 1) : authority;
    QStringView host;
    QStringView rest;
    // A bracketed host keeps its brackets and runs to the first ']', so colons inside it are not
    // taken as a port.
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        host = hostPort.left(close + 1);
        rest = hostPort.mid(close + 1);
    } else {
        const qsizetype colon = hostPort.indexOf(u':');
        host = colon >= 0 ? hostPort.left(colon) : hostPort;
        rest = colon >= 0 ? hostPort.mid(colon) : QStringView();
    }
    // After the host, only ':' and digits may follow; an empty port, as in "open:", passes.
    if (!rest.isEmpty()) {
        if (!rest.startsWith(u':'))
            return std::nullopt;
        for (QChar c : rest.mid(1))
            if (!isAsciiDigit(c.unicode()))
                return std::nullopt;
    }
    return host.toString();
}

// Returns a pointer into items so that a missing name (nullptr) differs from a name written
// without '=' (an empty optional).
const std::optional<QString>* firstValue(const QList<QueryItem>& items, QLatin1StringView name) {
    for (const QueryItem& item : items)
        if (item.name == name)
            return &item.value;
    return nullptr;
}

// A missing item and an item without '=' both give no value; later items with the same name are
// ignored.
std::optional<QString> valueOf(const QList<QueryItem>& items, QLatin1StringView name) {
    const std::optional<QString>* v = firstValue(items, name);
    return v ? *v : std::nullopt;
}

int clampedLine(qint64 value) {
    return int(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

std::optional<LessonInfo> lessonInfo(const QList<QueryItem>& items) {
    const std::optional<QString> slug = valueOf(items, QLatin1StringView("learnSlug"));
    // A lesson needs a non-empty slug; without one, the other learn items are ignored.
    if (!slug || slug->isEmpty())
        return std::nullopt;
    LessonInfo info;
    info.slug = *slug;
    info.title = valueOf(items, QLatin1StringView("learnTitle"));
    // A lesson line beyond the int range cannot exist in a document, so the far end stays far.
    const auto [start, end] = region(valueOf(items, QLatin1StringView("learnRegion")).value_or(QString()));
    info.regionStart = clampedLine(start);
    info.regionEnd = clampedLine(end);
    info.requiredEnv = requiredNames(valueOf(items, QLatin1StringView("learnRequires")).value_or(QString()));
    // Only a present learnLang is stored, lowered: "PY" is stored as "py".
    if (const auto lang = valueOf(items, QLatin1StringView("learnLang")))
        info.lang = lang->toLower();
    return info;
}

QString lineBreakName(char32_t c) {
    switch (c) {
    case u'\r':
        return QStringLiteral("a carriage return alone (CR)");
    case 0x0B:
        return QStringLiteral("a vertical tab (VT)");
    case 0x0C:
        return QStringLiteral("a form feed (FF)");
    case 0x85:
        return QStringLiteral("a next-line character (NEL, U+0085)");
    case 0x2028:
        return QStringLiteral("a line separator (LS, U+2028)");
    case 0x2029:
        return QStringLiteral("a paragraph separator (PS, U+2029)");
    default:
        // Other characters show as U+ followed by at least four upper-case hex digits: 0x1E gives
        // "U+001E".
        return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    }
}

// Says which line ends with which break, the first few of them.
QString lineBreakRefusal(const QList<OddLineBreak>& breaks, const QString& languageName) {
    // At most five breaks are named; with seven, the text names five and adds "and 2 more lines
    // with such breaks".
    constexpr qsizetype named = 5;
    QStringList parts;
    // Only the first part reads "Line N ends with"; later ones read "line N with", so the list
    // forms one sentence.
    for (qsizetype i = 0; i < breaks.size() && i < named; ++i)
        parts << QStringLiteral("%1 %2%3 %4")
                     .arg(i == 0 ? QStringLiteral("Line") : QStringLiteral("line"))
                     .arg(breaks[i].line)
                     .arg(i == 0 ? QStringLiteral(" ends with") : QStringLiteral(" with"))
                     .arg(lineBreakName(breaks[i].character));
    QString list = parts.join(QStringLiteral("; "));
    if (breaks.size() > named)
        list += QStringLiteral("; and %1 more lines with such breaks").arg(breaks.size() - named);
    return QStringLiteral("%1. %2 may not break lines where the editor does, so the code could run "
                          "otherwise than it is shown, and it is not run. Only code whose lines end "
                          "with LF or CR LF runs.")
        .arg(list, languageName);
}

} // namespace

QList<OddLineBreak> oddLineBreaks(QStringView code) {
    QList<OddLineBreak> breaks;
    const QList<TextUtilities::LineWithBreak> lines = TextUtilities::splitLinesKeepingBreaks(code);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QStringView lineBreak = lines[n].lineBreak;
        // An empty break is not odd; only breaks other than LF and CR LF are recorded.
        if (!lineBreak.isEmpty() && lineBreak != u"\n" && lineBreak != u"\r\n")
            breaks.append(
                {int(std::min<qsizetype>(n + 1, std::numeric_limits<int>::max())), lineBreak[0].unicode()});
    }
    return breaks;
}

QString runRefusal(QStringView code, Language language) {
    const QString languageName = Languages::displayName(language);
    QStringList reasons;
    // Both checks run, so a refusal can give two reasons joined by a space; an empty result means
    // the code may run.
    if (const std::optional<SourceEncoding::Declaration> declared =
            SourceEncoding::foreignDeclaration(code, Languages::fileExtension(language)))
        reasons << SourceEncoding::refusalText(*declared, languageName);
    if (const QList<OddLineBreak> breaks = oddLineBreaks(code); !breaks.isEmpty())
        reasons << lineBreakRefusal(breaks, languageName);
    return reasons.join(u' ');
}

bool isSnippetLink(QStringView rawLink) {
    // A case-sensitive prefix test on "kelvoedit:" only; the rest of the text is not checked here.
    return rawLink.startsWith(QString(scheme) + u':');
}

std::optional<Components> splitComponents(QStringView rawLink) {
    if (!hasOnlyUrlCharacters(rawLink))
        return std::nullopt;
    const qsizetype colon = rawLink.indexOf(u':');
    // The scheme ends at the first ':' and must start with a letter, so ":x" and "1x:" both fail.
    if (colon <= 0 || !isAsciiAlpha(rawLink[0].unicode()))
        return std::nullopt;
    for (QChar c : rawLink.left(colon)) {
        const char16_t u = c.unicode();
        if (!isAsciiAlpha(u) && !isAsciiDigit(u) && u != '+' && u != '-' && u != '.')
            return std::nullopt;
    }
    Components components;
    components.scheme = rawLink.left(colon).toString();

    QStringView rest = rawLink.mid(colon + 1);
    // The fragment is dropped first, so a '?' or '&' after '#' never counts.
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0)
        rest = rest.left(hash);
    // An authority follows only after "//" and ends at the first '/' or '?': "//open?code=x" gives
    // the host "open".
    if (rest.startsWith(u"//")) {
        QStringView afterSlashes = rest.mid(2);
        qsizetype end = 0;
        while (end < afterSlashes.size() && afterSlashes[end] != u'/' && afterSlashes[end] != u'?')
            ++end;
        components.host = hostOfAuthority(afterSlashes.left(end));
        if (!components.host)
            return std::nullopt;
        // Any path left before '?' is skipped; only the query is read.
        rest = afterSlashes.mid(end);
    }
    const qsizetype question = rest.indexOf(u'?');
    if (question < 0)
        return components;
    // Items split at '&' and at the first '=' of each: "a=b=c" gives name a with value "b=c", and
    // "flag" has no value.
    for (QStringView piece : rest.mid(question + 1).split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        const std::optional<QString> name = percentDecoded(equals >= 0 ? piece.left(equals) : piece);
        if (!name)
            continue; // a name that is not UTF-8 names none of our items
        QueryItem item{*name, std::nullopt};
        if (equals >= 0)
            item.value = percentDecoded(piece.mid(equals + 1));
        components.queryItems.append(std::move(item));
    }
    return components;
}

std::optional<QByteArray> decodeBase64Strict(QStringView text) {
    // Maps each ASCII code to its sextet, and every other code to -1; the table is built at
    // compile time.
    static constexpr std::array<signed char, 128> table = [] {
        std::array<signed char, 128> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[size_t(alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    auto sextet = [](QChar c) -> int { return c.unicode() < 128 ? table[c.unicode()] : -1; };

    // Input must be whole groups of four characters; decodeCode adds the padding that URL-safe
    // values leave out.
    if (text.size() % 4 != 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const int a = sextet(text[i]);
        const int b = sextet(text[i + 1]);
        if (a < 0 || b < 0)
            return std::nullopt;
        const bool padC = text[i + 2] == u'=';
        const bool padD = text[i + 3] == u'=';
        // Padding may appear only in the last group, and only as "x==" or "xy=" endings; "ab=c"
        // fails.
        if ((padC || padD) && !last)
            return std::nullopt;
        if (padC && !padD)
            return std::nullopt;
        const int c = padC ? 0 : sextet(text[i + 2]);
        const int d = padD ? 0 : sextet(text[i + 3]);
        if (c < 0 || d < 0)
            return std::nullopt;
        // Four sextets make 24 bits: "TWE=" gives a = 19, b = 22, c = 4 and the bytes 'M' and 'a'.
        const quint32 group = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
        bytes.append(char(group >> 16));
        if (!padC)
            bytes.append(char(group >> 8 & 0xFF));
        if (!padD)
            bytes.append(char(group & 0xFF));
    }
    return bytes;
}

std::optional<QString> decodeCode(QStringView value) {
    QString standard = value.toString();
    // '-' and '_' become '+' and '/', then padding makes the length a multiple of four. A
    // 6-character value gets "=="; a 5-character value gets "===", which then fails because its
    // last group's second character is a pad.
    standard.replace(u'-', u'+').replace(u'_', u'/');
    standard.append(QString((4 - standard.size() % 4) % 4, u'='));
    const std::optional<QByteArray> bytes = decodeBase64Strict(standard);
    if (!bytes)
        return std::nullopt;
    return TextUtilities::decodeUtf8Strict(*bytes);
}

bool runFlag(const std::optional<QString>& value) {
    // Only "1", or "true" in any case, turns the flag on; "yes", "0" or a missing item give false.
    return value && (*value == u"1" || value->toLower() == u"true");
}

std::optional<qint64> parseDecimal(QStringView piece) {
    if (piece.startsWith(u'+'))
        piece = piece.mid(1);
    if (piece.isEmpty())
        return std::nullopt;
    qint64 result = 0;
    for (QChar c : piece) {
        const char16_t u = c.unicode();
        if (!isAsciiDigit(u))
            return std::nullopt;
        const int digit = u - '0';
        // The check comes before the multiplication, so the result never passes the qint64
        // maximum: "9223372036854775808" fails.
        if (result > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        result = result * 10 + digit;
    }
    return result;
}

std::pair<qint64, qint64> region(QStringView value) {
    QList<qint64> numbers;
    // Empty pieces are dropped and at most two numbers are taken: "3-" gives (3, 3), and "x-5-9"
    // skips x and gives (5, 9).
    for (QStringView piece : value.split(u'-', Qt::SkipEmptyParts)) {
        if (const auto n = parseDecimal(piece))
            numbers.append(*n);
        if (numbers.size() == 2)
            break;
    }
    if (numbers.isEmpty())
        return {1, 1};
    if (numbers.size() == 1)
        return {numbers[0], numbers[0]};
    return {numbers[0], numbers[1]};
}

QStringList requiredNames(QStringView value) {
    QStringList names;
    // Names are kept as written: " a,b" keeps the leading space before a.
    for (QStringView piece : value.split(u',', Qt::SkipEmptyParts))
        names.append(piece.toString());
    return names;
}

Result parse(QStringView rawLink) {
    const std::optional<Components> components = splitComponents(rawLink);
    if (!components || components->scheme != scheme || components->host != u"open")
        return Failure::invalidLink;
    const std::optional<QString> codeValue = valueOf(components->queryItems, QLatin1StringView("code"));
    // A code item without '=', or whose value is not UTF-8, counts as missing too.
    if (!codeValue)
        return Failure::invalidLink;
    std::optional<QString> code = decodeCode(*codeValue);
    if (!code)
        return Failure::decodeFailure;

    Request request;
    request.code = std::move(*code);
    // A missing lang is looked up as the extension "txt".
    request.language = Languages::fromExtension(
        valueOf(components->queryItems, QLatin1StringView("lang")).value_or(QStringLiteral("txt")));
    request.run = runFlag(valueOf(components->queryItems, QLatin1StringView("run")));
    request.lessonInfo = lessonInfo(components->queryItems);
    return request;
}

QString logText(Failure failure, QStringView rawLink) {
    switch (failure) {
    case Failure::invalidLink:
        // Only the invalid-link line carries the raw link; a decode failure logs no link text.
        return QStringLiteral("kelvoedit:// invalid URL: ") + rawLink.toString();
    case Failure::decodeFailure:
        return QStringLiteral("kelvoedit:// failed to decode code");
    }
    // Reached only for a value outside the enum, which gives an empty line.
    return {};
}

} // namespace SnippetLink
