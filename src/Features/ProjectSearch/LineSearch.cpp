#include "LineSearch.h"
#include "Services/TextFiles.h"

#include "Services/TextUtilities.h"

#include <QChar>
#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using TextUtilities::isLineBreak;
using TextUtilities::lineBreakLength;

namespace {

constexpr char16_t ellipsis = u'\u2026';

// The characters outside ASCII whose case folding is ASCII, in order: a query that
// folds to ASCII can still match them.
const std::vector<char32_t>& asciiFoldingCharacters() {
    static const std::vector<char32_t> characters = [] {
        std::vector<char32_t> out;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            if (QChar::toCaseFolded(c) < 0x80) {
                out.push_back(c);
                continue;
            }
            // Full foldings into several characters all lie in this range (ß ... ﬆ).
            if (c < 0xDF || c > 0xFB06)
                continue;
            const QString folded = CaseFolding::fold(QString::fromUcs4(&c, 1));
            if (folded.size() > 1 &&
                std::all_of(folded.cbegin(), folded.cend(), [](QChar f) { return f.unicode() < 0x80; }))
                out.push_back(c);
        }
        return out;
    }();
    return characters;
}

bool foldsToAscii(char32_t c) {
    const auto& characters = asciiFoldingCharacters();
    return std::binary_search(characters.begin(), characters.end(), c);
}

// The first byte at or after `i` that is 0x80 or above or one of VT, FF and CR (the
// bytes a scan of mostly ASCII text has to look at), or `n`.
qsizetype nextNotableByte(const unsigned char* d, qsizetype i, qsizetype n) {
#if defined(__SSE2__)
    // VT, FF and CR moved to the three lowest signed values; bytes from 0x80 have their
    // top bit set.
    const __m128i shift = _mm_set1_epi8(char(0x80 - 0x0B));
    const __m128i limit = _mm_set1_epi8(char(0x83));
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i breaks = _mm_cmplt_epi8(_mm_add_epi8(v, shift), limit);
        const int mask = _mm_movemask_epi8(v) | _mm_movemask_epi8(breaks);
        if (mask != 0)
            return i + std::countr_zero(unsigned(mask));
    }
#endif
    for (; i < n; ++i) {
        if (d[i] >= 0x80 || (d[i] >= 0x0B && d[i] <= 0x0D))
            return i;
    }
    return n;
}

// How often a byte turns up in source text, roughly (lower is rarer): the search anchors
// on the rarest byte of the query.
int commonness(char c) {
    static const char* const byFrequency = " etaoinsrlhdcumfpgwybvkxjqz";
    const char lower = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    if (const char* p = std::strchr(byFrequency, lower); p && lower != '\0')
        return 100 - int(p - byFrequency);
    if (lower >= '0' && lower <= '9')
        return 60;
    return 50;
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// Finds the folded ASCII query in bytes, comparing ASCII case-insensitively. Non-ASCII
// bytes never equal a query byte, so a match never splits a character.
class AsciiFinder {
public:
    AsciiFinder(QByteArrayView bytes, const QByteArray& folded) : m_bytes(bytes), m_query(folded) {
        for (qsizetype i = 1; i < folded.size(); ++i) {
            if (commonness(folded[i]) < commonness(folded[m_anchor]))
                m_anchor = i;
        }
        m_lower = folded[m_anchor];
        m_upper = (m_lower >= 'a' && m_lower <= 'z') ? char(m_lower - 32) : m_lower;
    }

    // The first match starting at or after `from`, or -1.
    qsizetype find(qsizetype from) {
        const qsizetype n = m_bytes.size();
        const qsizetype m = m_query.size();
        qsizetype p = from + m_anchor;
        while (p < n && p - m_anchor + m <= n) {
            const qsizetype hit = nextAnchor(p);
            if (hit < 0)
                return -1;
            const qsizetype start = hit - m_anchor;
            if (start + m <= n && equalsAt(start))
                return start;
            p = hit + 1;
        }
        return -1;
    }

private:
    qsizetype nextOf(char c, qsizetype& cache, qsizetype from) {
        if (cache >= from || cache == -1)
            return cache;
        const void* found = std::memchr(m_bytes.data() + from, c, size_t(m_bytes.size() - from));
        cache = found ? static_cast<const char*>(found) - m_bytes.data() : -1;
        return cache;
    }
    qsizetype nextAnchor(qsizetype from) {
        const qsizetype a = nextOf(m_lower, m_nextLower, from);
        if (m_upper == m_lower)
            return a;
        const qsizetype b = nextOf(m_upper, m_nextUpper, from);
        if (a < 0)
            return b;
        if (b < 0)
            return a;
        return std::min(a, b);
    }
    bool equalsAt(qsizetype start) const {
        const char* d = m_bytes.data() + start;
        for (qsizetype i = 0; i < m_query.size(); ++i) {
            if (foldAscii(d[i]) != m_query[i])
                return false;
        }
        return true;
    }

    QByteArrayView m_bytes;
    const QByteArray& m_query;
    qsizetype m_anchor = 0;
    char m_lower = 0;
    char m_upper = 0;
    qsizetype m_nextLower = -2; // -2: not looked up yet; -1: none left
    qsizetype m_nextUpper = -2;
};

// Line-break handling on valid UTF-8 bytes. Without `exotic` breaks the text holds only
// LF, which memchr finds fastest.
struct Breaks {
    QByteArrayView bytes;
    bool exotic = false;

    static bool isAsciiBreak(unsigned char b) { return b >= 0x0A && b <= 0x0D; }

    // Length of the break that starts at i (0 when none).
    qsizetype lengthAt(qsizetype i) const {
        const qsizetype n = bytes.size();
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r')
            return (i + 1 < n && bytes[i + 1] == '\n') ? 2 : 1;
        if (isAsciiBreak(b))
            return 1;
        if (b == 0xC2 && i + 1 < n && static_cast<unsigned char>(bytes[i + 1]) == 0x85)
            return 2;
        if (b == 0xE2 && i + 2 < n && static_cast<unsigned char>(bytes[i + 1]) == 0x80) {
            const auto c = static_cast<unsigned char>(bytes[i + 2]);
            if (c == 0xA8 || c == 0xA9)
                return 3;
        }
        return 0;
    }
    // Whether a break ends with the byte at i.
    bool endsAt(qsizetype i) const {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (isAsciiBreak(b))
            return true;
        if (b == 0x85)
            return i >= 1 && static_cast<unsigned char>(bytes[i - 1]) == 0xC2;
        if (b == 0xA8 || b == 0xA9)
            return i >= 2 && static_cast<unsigned char>(bytes[i - 1]) == 0x80 &&
                   static_cast<unsigned char>(bytes[i - 2]) == 0xE2;
        return false;
    }
    // Start of the line holding position `pos`, not before `floor` (a line start).
    qsizetype lineStart(qsizetype pos, qsizetype floor) const {
        if (!exotic) {
            const void* found = ::memrchr(bytes.data() + floor, '\n', size_t(pos - floor));
            return found ? static_cast<const char*>(found) - bytes.data() + 1 : floor;
        }
        for (qsizetype i = pos - 1; i >= floor; --i) {
            if (endsAt(i))
                return i + 1;
        }
        return floor;
    }
    // Where the break after `pos` starts, or the end of the bytes.
    qsizetype lineEnd(qsizetype pos) const {
        const qsizetype n = bytes.size();
        if (!exotic) {
            const void* found = std::memchr(bytes.data() + pos, '\n', size_t(n - pos));
            return found ? static_cast<const char*>(found) - bytes.data() : n;
        }
        for (qsizetype i = pos; i < n; ++i) {
            if (lengthAt(i) > 0)
                return i;
        }
        return n;
    }
    qsizetype count(qsizetype from, qsizetype to) const {
        if (!exotic)
            return std::count(bytes.data() + from, bytes.data() + to, '\n');
        qsizetype breaks = 0;
        for (qsizetype i = from; i < to;) {
            const qsizetype len = lengthAt(i);
            if (len > 0) {
                ++breaks;
                i += len;
            } else {
                ++i;
            }
        }
        return breaks;
    }
};

// UTF-16 length of valid UTF-8 bytes.
qsizetype utf16Length(QByteArrayView bytes) {
    qsizetype units = 0;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!TextUtilities::isUtf8Continuation(b))
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The excerpt of a line longer than excerptLength bytes.
QString excerptFromBytes(QByteArrayView line, qsizetype matchStart, qsizetype matchLength) {
    using LineSearch::excerptLength;
    // A UTF-16 unit takes at most three bytes: the excerpt lies within this many bytes of the
    // match on either side, wherever the match is.
    constexpr qsizetype reach = 3 * excerptLength;
    if (line.size() <= 2 * reach) {
        const QString text = QString::fromUtf8(line);
        return LineSearch::lineExcerpt(text, utf16Length(line.first(matchStart)), matchLength);
    }
    // Decode only a window: a single line can be a whole 100 MB file.
    qsizetype from = std::max<qsizetype>(0, matchStart - reach);
    while (from < matchStart && TextUtilities::isUtf8Continuation(static_cast<unsigned char>(line[from])))
        ++from;
    qsizetype to = std::min(line.size(), matchStart + matchLength + reach);
    while (to < line.size() && TextUtilities::isUtf8Continuation(static_cast<unsigned char>(line[to])))
        --to;
    const QString window = QString::fromUtf8(line.sliced(from, to - from));
    return LineSearch::lineExcerpt(window, utf16Length(line.sliced(from, matchStart - from)), matchLength,
                                   from > 0, to < line.size());
}

// Hands over the hit on `line` (valid UTF-8) whose first match starts at byte `matchStart`.
void addLineHit(HitSink& sink, qsizetype lineNumber, QByteArrayView line, qsizetype matchStart,
                qsizetype matchLength) {
    // No more characters than bytes: the line is kept whole, as it is. Decoded on its own it
    // would lose a leading byte order mark, and so it does here.
    if (line.size() <= LineSearch::excerptLength) {
        sink.addHit(lineNumber, line.startsWith("\xEF\xBB\xBF") ? line.sliced(3) : line);
        return;
    }
    sink.addHit(lineNumber, excerptFromBytes(line, matchStart, matchLength).toUtf8());
}

// The length of the well-formed UTF-8 sequence whose lead byte (0x80 or above) is d[i], or 0
// when it is not one (overlong forms, surrogates and code points above U+10FFFF are not).
qsizetype sequenceLength(const unsigned char* d, qsizetype i, qsizetype n) {
    const unsigned char b = d[i];
    qsizetype len;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0)
            lo = 0xA0; // overlong
        else if (b == 0xED)
            hi = 0x9F; // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            lo = 0x90; // overlong
        else if (b == 0xF4)
            hi = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (i + len > n || d[i + 1] < lo || d[i + 1] > hi)
        return 0;
    for (qsizetype k = 2; k < len; ++k) {
        if (!TextUtilities::isUtf8Continuation(d[i + k]))
            return 0;
    }
    return len;
}

} // namespace

QueryMatcher::QueryMatcher(const QString& query) : m_query(query) {
    m_canMatch = !query.isEmpty() && std::none_of(query.cbegin(), query.cend(), isLineBreak);
    m_folded = CaseFolding::fold(query);
    const QString& folded = m_folded;
    m_asciiFolded = std::all_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (m_asciiFolded)
        m_foldedAscii = folded.toLatin1();
}

CaseFolding::Match QueryMatcher::find(QStringView line) const {
    if (!m_canMatch)
        return {};
    return CaseFolding::find(line, m_folded);
}

void LineHitList::addHit(qsizetype lineNumber, QByteArrayView excerpt) {
    hits.append({lineNumber, LineSearch::decodeExcerpt(excerpt)});
}

namespace LineSearch {

QString decodeExcerpt(QByteArrayView excerpt) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(excerpt);
}

QString rowExcerpt(QStringView text, qsizetype matchStart, qsizetype lead) {
    lead = std::max<qsizetype>(lead, 0);
    if (matchStart <= lead || matchStart > text.size())
        return text.toString();
    qsizetype start = matchStart - lead;
    if (text[start].isLowSurrogate())
        ++start; // never half of a surrogate pair
    QString out;
    out.reserve(text.size() - start + 1);
    out += QChar(ellipsis);
    out += text.sliced(start);
    return out;
}

QString lineExcerpt(QStringView line, qsizetype matchStart, qsizetype matchLength, bool cutBefore,
                    bool cutAfter) {
    const qsizetype size = line.size();
    if (size <= excerptLength && !cutBefore && !cutAfter)
        return line.toString();
    qsizetype start = 0;
    qsizetype end = size;
    if (size > excerptLength) {
        start = matchStart - (excerptLength - std::min(matchLength, excerptLength)) / 2;
        start = std::clamp<qsizetype>(start, 0, size - excerptLength);
        end = start + excerptLength;
    }
    // Never keep half of a surrogate pair.
    if (start > 0 && line[start].isLowSurrogate())
        ++start;
    if (end < size && line[end].isLowSurrogate())
        --end;
    QString out;
    out.reserve(end - start + 2);
    if (start > 0 || cutBefore)
        out += QChar(ellipsis);
    out += line.sliced(start, end - start);
    if (end < size || cutAfter)
        out += QChar(ellipsis);
    return out;
}

bool isValidUtf8(QByteArrayView bytes) {
    return TextFiles::firstInvalidUtf8Byte(bytes) < 0;
}

Utf8Scan scanUtf8(QByteArrayView bytes) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    Utf8Scan scan;
    for (qsizetype i = nextNotableByte(d, 0, n); i < n; i = nextNotableByte(d, i, n)) {
        const unsigned char b = d[i];
        if (b < 0x80) {
            scan.otherBreaks = true;
            ++i;
            continue;
        }
        scan.nonAscii = true;
        const qsizetype len = sequenceLength(d, i, n);
        if (len == 0)
            return {false};
        char32_t c = b & (0x7F >> len);
        for (qsizetype k = 1; k < len; ++k)
            c = (c << 6) | (d[i + k] & 0x3F);
        if (c == 0x85 || c == 0x2028 || c == 0x2029)
            scan.otherBreaks = true;
        else if (!scan.foldsToAscii && foldsToAscii(c))
            scan.foldsToAscii = true;
        i += len;
    }
    return scan;
}

QList<LineHit> searchText(QStringView text, const QueryMatcher& matcher, qsizetype firstLineNumber) {
    QList<LineHit> hits;
    const qsizetype n = text.size();
    qsizetype line = firstLineNumber;
    qsizetype start = 0;
    for (qsizetype i = 0;;) {
        const bool atEnd = i >= n;
        const qsizetype breakLength = atEnd ? 0 : lineBreakLength(text, i);
        if (!atEnd && breakLength == 0) {
            ++i;
            continue;
        }
        const QStringView lineText = text.sliced(start, i - start);
        if (const CaseFolding::Match match = matcher.find(lineText); match.found())
            hits.append({line, lineExcerpt(lineText, match.start, match.length)});
        if (atEnd)
            break;
        i += breakLength;
        start = i;
        ++line;
    }
    return hits;
}

qsizetype searchUtf8(QByteArrayView bytes, const QueryMatcher& matcher, qsizetype firstLineNumber,
                     QList<LineHit>& hits) {
    LineHitList list;
    const qsizetype breaks = searchUtf8(bytes, scanUtf8(bytes), matcher, firstLineNumber, list);
    hits.append(std::move(list.hits));
    return breaks;
}

qsizetype searchUtf8(QByteArrayView bytes, const Utf8Scan& scan, const QueryMatcher& matcher,
                     qsizetype firstLineNumber, HitSink& sink, bool countBreaks) {
    const Breaks breaks{bytes, scan.otherBreaks};
    if (!matcher.canMatch() || (!scan.nonAscii && !matcher.isAsciiFolded()))
        return countBreaks ? breaks.count(0, bytes.size()) : 0;

    // Text holding characters that fold to ASCII, or a query that does not, is decoded
    // and matched by full case folding; anything else is matched on the bytes.
    if (scan.nonAscii && (!matcher.isAsciiFolded() || scan.foldsToAscii)) {
        const QString text = QString::fromUtf8(bytes);
        for (const LineHit& hit : searchText(text, matcher, firstLineNumber))
            sink.addHit(hit.lineNumber, hit.matchLine.toUtf8());
        return TextUtilities::lineCount(text) - 1;
    }

    const QByteArray& query = matcher.foldedAscii();
    AsciiFinder finder(bytes, query);
    const qsizetype n = bytes.size();
    qsizetype line = firstLineNumber;
    qsizetype counted = 0; // breaks before this position are in `line`
    for (qsizetype at = finder.find(0); at >= 0; at = finder.find(counted)) {
        const qsizetype start = breaks.lineStart(at, counted);
        line += breaks.count(counted, start);
        const qsizetype end = breaks.lineEnd(at + query.size());
        addLineHit(sink, line, bytes.sliced(start, end - start), at - start, query.size());
        if (end == n) {
            counted = n;
            break;
        }
        // One hit per line: go on after the line's break.
        counted = end + breaks.lengthAt(end);
        ++line;
    }
    if (countBreaks)
        line += breaks.count(counted, n);
    return line - firstLineNumber;
}

} // namespace LineSearch
