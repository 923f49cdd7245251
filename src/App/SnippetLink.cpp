#include "SnippetLink.h"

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
        if (c <= 0x20 || c == 0x7F)
            return false;
        if (c == '%') {
            if (i + 2 >= text.size() || hexDigitValue(text[i + 1].unicode()) < 0 ||
                hexDigitValue(text[i + 2].unicode()) < 0)
                return false;
            i += 2;
        }
    }
    return true;
}

// Percent-escapes decoded, then read as strict UTF-8. Nothing when the bytes are not UTF-8.
std::optional<QString> percentDecoded(QStringView text) {
    if (!text.contains(u'%'))
        return text.toString();
    const QByteArray raw = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size()) {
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
    const qsizetype at = authority.lastIndexOf(u'@');
    QStringView hostPort = at >= 0 ? authority.mid(at + 1) : authority;
    QStringView host;
    QStringView rest;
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
    if (!rest.isEmpty()) {
        if (!rest.startsWith(u':'))
            return std::nullopt;
        for (QChar c : rest.mid(1))
            if (!isAsciiDigit(c.unicode()))
                return std::nullopt;
    }
    return host.toString();
}

const std::optional<QString>* firstValue(const QList<QueryItem>& items, QLatin1StringView name) {
    for (const QueryItem& item : items)
        if (item.name == name)
            return &item.value;
    return nullptr;
}

std::optional<QString> valueOf(const QList<QueryItem>& items, QLatin1StringView name) {
    const std::optional<QString>* v = firstValue(items, name);
    return v ? *v : std::nullopt;
}

int clampedLine(qint64 value) {
    return int(std::min<qint64>(value, std::numeric_limits<int>::max()));
}

std::optional<LessonInfo> lessonInfo(const QList<QueryItem>& items) {
    const std::optional<QString> slug = valueOf(items, QLatin1StringView("learnSlug"));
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
    if (const auto lang = valueOf(items, QLatin1StringView("learnLang")))
        info.lang = lang->toLower();
    return info;
}

} // namespace

bool isSnippetLink(QStringView rawLink) {
    return rawLink.startsWith(QString(scheme) + u':');
}

std::optional<Components> splitComponents(QStringView rawLink) {
    if (!hasOnlyUrlCharacters(rawLink))
        return std::nullopt;
    const qsizetype colon = rawLink.indexOf(u':');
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
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0)
        rest = rest.left(hash);
    if (rest.startsWith(u"//")) {
        QStringView afterSlashes = rest.mid(2);
        qsizetype end = 0;
        while (end < afterSlashes.size() && afterSlashes[end] != u'/' && afterSlashes[end] != u'?')
            ++end;
        components.host = hostOfAuthority(afterSlashes.left(end));
        if (!components.host)
            return std::nullopt;
        rest = afterSlashes.mid(end);
    }
    const qsizetype question = rest.indexOf(u'?');
    if (question < 0)
        return components;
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
    static constexpr std::array<signed char, 128> table = [] {
        std::array<signed char, 128> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[size_t(alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    auto sextet = [](QChar c) -> int { return c.unicode() < 128 ? table[c.unicode()] : -1; };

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
        if ((padC || padD) && !last)
            return std::nullopt;
        if (padC && !padD)
            return std::nullopt;
        const int c = padC ? 0 : sextet(text[i + 2]);
        const int d = padD ? 0 : sextet(text[i + 3]);
        if (c < 0 || d < 0)
            return std::nullopt;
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
    standard.replace(u'-', u'+').replace(u'_', u'/');
    standard.append(QString((4 - standard.size() % 4) % 4, u'='));
    const std::optional<QByteArray> bytes = decodeBase64Strict(standard);
    if (!bytes)
        return std::nullopt;
    return TextUtilities::decodeUtf8Strict(*bytes);
}

bool runFlag(const std::optional<QString>& value) {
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
        if (result > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        result = result * 10 + digit;
    }
    return result;
}

std::pair<qint64, qint64> region(QStringView value) {
    QList<qint64> numbers;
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
    for (QStringView piece : value.split(u',', Qt::SkipEmptyParts))
        names.append(piece.toString());
    return names;
}

Result parse(QStringView rawLink) {
    const std::optional<Components> components = splitComponents(rawLink);
    if (!components || components->scheme != scheme || components->host != u"open")
        return Failure::invalidLink;
    const std::optional<QString> codeValue = valueOf(components->queryItems, QLatin1StringView("code"));
    if (!codeValue)
        return Failure::invalidLink;
    std::optional<QString> code = decodeCode(*codeValue);
    if (!code)
        return Failure::decodeFailure;

    Request request;
    request.code = std::move(*code);
    request.language = Languages::fromExtension(
        valueOf(components->queryItems, QLatin1StringView("lang")).value_or(QStringLiteral("txt")));
    request.run = runFlag(valueOf(components->queryItems, QLatin1StringView("run")));
    request.lessonInfo = lessonInfo(components->queryItems);
    return request;
}

namespace {

// The short names users meet in other tools; any other hidden character is shown by its code.
QString hiddenCharacterName(char32_t c) {
    switch (c) {
    case 0x00:
        return QStringLiteral("NUL");
    case 0x07:
        return QStringLiteral("BEL");
    case 0x08:
        return QStringLiteral("BS");
    case 0x0B:
        return QStringLiteral("VT");
    case 0x0C:
        return QStringLiteral("FF");
    case 0x0D:
        return QStringLiteral("CR");
    case 0x1B:
        return QStringLiteral("ESC");
    case 0x7F:
        return QStringLiteral("DEL");
    case 0x85:
        return QStringLiteral("NEL");
    case 0xA0:
        return QStringLiteral("NBSP");
    case 0xAD:
        return QStringLiteral("SHY");
    case 0x200B:
        return QStringLiteral("ZWSP");
    case 0x200C:
        return QStringLiteral("ZWNJ");
    case 0x200D:
        return QStringLiteral("ZWJ");
    case 0x200E:
        return QStringLiteral("LRM");
    case 0x200F:
        return QStringLiteral("RLM");
    case 0x2028:
        return QStringLiteral("LS");
    case 0x2029:
        return QStringLiteral("PS");
    case 0x202A:
        return QStringLiteral("LRE");
    case 0x202B:
        return QStringLiteral("RLE");
    case 0x202C:
        return QStringLiteral("PDF");
    case 0x202D:
        return QStringLiteral("LRO");
    case 0x202E:
        return QStringLiteral("RLO");
    case 0x2060:
        return QStringLiteral("WJ");
    case 0x2066:
        return QStringLiteral("LRI");
    case 0x2067:
        return QStringLiteral("RLI");
    case 0x2068:
        return QStringLiteral("FSI");
    case 0x2069:
        return QStringLiteral("PDI");
    case 0xFEFF:
        return QStringLiteral("BOM");
    default:
        break;
    }
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString hiddenCharacterMarker(char32_t c) {
    return QChar(0x27E8) + hiddenCharacterName(c) + QChar(0x27E9);
}

QString countMarker(qsizetype count, const char* what) {
    return QChar(0x27E8) + QString::number(count) + u' ' + QLatin1String(what) + QChar(0x27E9);
}

bool isQuotationMark(char32_t c) {
    switch (c) {
    case u'"':
    case 0xAB:
    case 0xBB:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
    case 0x301D:
    case 0x301E:
    case 0x301F:
    case 0xFF02:
        return true;
    default:
        return false;
    }
}

bool isCombiningMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

// The code point at `i` and how many UTF-16 units it takes; a lone surrogate stands for itself.
std::pair<char32_t, qsizetype> snippetCodePointAt(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[i + 1]), 2};
    return {c.unicode(), 1};
}

class ShownPieceWriter {
public:
    explicit ShownPieceWriter(QStringView code) : m_code(code) {}

    void plain(qsizetype start, qsizetype length) {
        if (!m_pieces.isEmpty() && !m_pieces.last().marker &&
            m_pieces.last().start + m_pieces.last().length == start &&
            m_pieces.last().shown.size() == m_pieces.last().length) {
            m_pieces.last().length += length;
            m_pieces.last().shown += m_code.mid(start, length);
            return;
        }
        m_pieces.append({start, length, m_code.mid(start, length).toString(), false});
    }
    void shownAs(qsizetype start, qsizetype length, QString shown, bool marker) {
        m_pieces.append({start, length, std::move(shown), marker});
    }
    QList<ShownPiece> take() { return std::move(m_pieces); }

private:
    QStringView m_code;
    QList<ShownPiece> m_pieces;
};

void writeShownLine(ShownPieceWriter& out, QStringView code, qsizetype lineStart, qsizetype lineEnd) {
    qsizetype i = lineStart;
    while (i < lineEnd) {
        const QChar c = code[i];
        if (c == u' ') {
            qsizetype j = i;
            while (j < lineEnd && code[j] == u' ')
                ++j;
            const qsizetype run = j - i;
            const bool trailing = j == lineEnd;
            const qsizetype longRun = i == lineStart ? longIndentRun : longSpaceRun;
            if (run >= (trailing ? longSpaceRun : longRun))
                out.shownAs(i, run, countMarker(run, run == 1 ? "space" : "spaces"), true);
            else if (trailing)
                out.shownAs(i, run, QString(run, QChar(0x00B7)), true);
            else
                out.plain(i, run);
            i = j;
            continue;
        }
        if (c == u'\t') {
            out.shownAs(i, 1, QStringLiteral("\u2192\t"), true);
            ++i;
            continue;
        }
        const auto [codePoint, units] = snippetCodePointAt(code, i);
        if (isShownAsMarker(codePoint))
            out.shownAs(i, units, hiddenCharacterMarker(codePoint), true);
        else
            out.plain(i, units);
        i += units;
    }
}

} // namespace

bool isShownAsMarker(char32_t c) {
    if (c == u' ')
        return false;
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x2800 ||
        c == 0x3164 || c == 0xFFA0 || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF))
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QList<ShownPiece> shownPieces(QStringView code) {
    ShownPieceWriter out(code);
    const QList<TextUtilities::LineWithBreak> lines = TextUtilities::splitLinesKeepingBreaks(code);
    const auto offset = [&code](QStringView part) { return qsizetype(part.data() - code.data()); };
    const auto isPlainEmptyLine = [](const TextUtilities::LineWithBreak& line) {
        return line.text.isEmpty() && (line.lineBreak == u"\n" || line.lineBreak == u"\r\n");
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // Many empty lines in a row would push what follows them out of sight.
        qsizetype emptyRun = 0;
        while (n + emptyRun < lines.size() && isPlainEmptyLine(lines[n + emptyRun]))
            ++emptyRun;
        if (emptyRun >= collapsedEmptyLines) {
            const QStringView last = lines[n + emptyRun - 1].lineBreak;
            const qsizetype start = offset(lines[n].lineBreak);
            out.shownAs(start, offset(last) + last.size() - start,
                        countMarker(emptyRun, "empty lines") + u'\n', true);
            n += emptyRun - 1;
            continue;
        }
        const TextUtilities::LineWithBreak& line = lines[n];
        const qsizetype lineStart = line.text.isEmpty() ? offset(line.lineBreak) : offset(line.text);
        if (!line.text.isEmpty() || !line.lineBreak.isEmpty())
            writeShownLine(out, code, lineStart, lineStart + line.text.size());
        if (line.lineBreak.isEmpty())
            continue;
        const qsizetype breakStart = offset(line.lineBreak);
        if (line.lineBreak == u"\n")
            out.plain(breakStart, 1);
        else if (line.lineBreak == u"\r\n")
            out.shownAs(breakStart, 2, QStringLiteral("\n"), false);
        else
            out.shownAs(breakStart, line.lineBreak.size(),
                        hiddenCharacterMarker(line.lineBreak[0].unicode()) + u'\n', true);
    }
    return out.take();
}

QString shownText(QStringView code) {
    QString text;
    for (const ShownPiece& piece : shownPieces(code))
        text += piece.shown;
    return text;
}

QString quotedLinkText(QStringView text, qsizetype maxLength) {
    QString out;
    bool pendingSpace = false;
    int marksInRow = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [c, units] = snippetCodePointAt(text, i);
        const QStringView unit = text.mid(i, units);
        i += units;
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Separator_Space ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (isShownAsMarker(c))
            continue;
        // A pile of combining marks would be drawn over the lines around it.
        marksInRow = isCombiningMark(c) ? marksInRow + 1 : 0;
        if (marksInRow > 3)
            continue;
        if (pendingSpace)
            out += u' ';
        pendingSpace = false;
        if (isQuotationMark(c))
            out += u'\'';
        else
            out += unit;
    }
    if (out.size() > maxLength) {
        qsizetype cut = maxLength;
        if (cut > 0 && out[cut - 1].isHighSurrogate())
            --cut;
        out.truncate(cut);
        while (out.endsWith(u' '))
            out.chop(1);
        out += QChar(0x2026);
    }
    return QChar(0x201C) + out + QChar(0x201D);
}

RunPrompt runPrompt(const Request& request) {
    return runPrompt(request.code, request.language, request.lessonInfo);
}

RunPrompt runPrompt(const QString& code, Language language, const std::optional<LessonInfo>& lessonInfo) {
    RunPrompt prompt;
    prompt.code = code;
    prompt.language = language;
    prompt.lineCount = TextUtilities::lineCount(code);
    prompt.message = QStringLiteral("Run this snippet?");
    const QString lines =
        prompt.lineCount == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(prompt.lineCount);
    prompt.details = QStringLiteral("A link asks to run the %1 code below. All of it runs: %2. Run it "
                                    "only if you trust where the link came from.")
                         .arg(Languages::displayName(language), lines);
    if (lessonInfo) {
        if (lessonInfo->title && !lessonInfo->title->isEmpty())
            prompt.linkFields.append({QStringLiteral("Lesson:"), quotedLinkText(*lessonInfo->title)});
        prompt.linkFields.append({QStringLiteral("Lesson id:"), quotedLinkText(lessonInfo->slug)});
    }
    return prompt;
}

QString logText(Failure failure, QStringView rawLink) {
    switch (failure) {
    case Failure::invalidLink:
        return QStringLiteral("kelvoedit:// invalid URL: ") + rawLink.toString();
    case Failure::decodeFailure:
        return QStringLiteral("kelvoedit:// failed to decode code");
    }
    return {};
}

} // namespace SnippetLink
