#include "FindMatcher.h"

#include "Services/CaseFolding.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Find {

namespace {

// The first UTF-16 unit of each BMP character's full case folding (which stays in the BMP),
// worked out once.
const std::vector<char16_t>& firstFoldedUnits() {
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> units(0x10000);
        char32_t folded[3];
        for (char32_t u = 0; u <= 0xFFFF; ++u) {
            CaseFolding::foldCharacter(u, folded);
            units[u] = char16_t(folded[0]);
        }
        return units;
    }();
    return table;
}

} // namespace

Matcher::Matcher(Query query) : m_query(std::move(query)) {
    if (!m_query.useRegex && !m_query.caseSensitive && !m_query.pattern.isEmpty()) {
        m_caseless = true;
        m_folded = CaseFolding::fold(m_query.pattern);
        const char16_t first = m_folded[0].unicode();
        // A character outside the BMP folds to one outside it, and none inside to one outside.
        m_startsOutsideBmp = QChar::isSurrogate(first);
        const std::vector<char16_t>& firstUnits = firstFoldedUnits();
        for (char32_t u = 0; u <= 0xFFFF && !m_startsOutsideBmp; ++u) {
            if (firstUnits[u] != first || QChar::isSurrogate(u))
                continue;
            if (u >= 0x80)
                m_firstOthers.push_back(char16_t(u));
            else if (m_firstA == 0xFFFF)
                m_firstA = char16_t(u);
            else
                m_firstB = char16_t(u);
        }
    }
    if (!m_query.useRegex || m_query.pattern.isEmpty())
        return;
    // The same dialect as the highlighter: Unicode-aware classes, every line break known to
    // `^`, `$` and `.`.
    QRegularExpression::PatternOptions options =
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::MultilineOption;
    if (!m_query.caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    m_regex.setPattern(QStringLiteral("(*ANY)") + m_query.pattern);
    m_regex.setPatternOptions(options);
    if (!m_regex.isValid())
        m_error = QStringLiteral("Invalid regular expression: ") + m_regex.errorString();
    else
        m_regex.optimize();
}

std::optional<TextMatch> Matcher::next(const QString& text, qsizetype from) const {
    if (isEmpty() || !isValid() || from > text.size())
        return std::nullopt;
    if (m_caseless)
        return nextIgnoringCase(text, from);
    if (!m_query.useRegex) {
        const qsizetype at = QStringView(text).indexOf(
            m_query.pattern, from, m_query.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (at < 0)
            return std::nullopt;
        return TextMatch{at, at + m_query.pattern.size()};
    }
    const QRegularExpressionMatch match = m_regex.match(
        text, from, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!match.hasMatch())
        return std::nullopt;
    return TextMatch{match.capturedStart(0), match.capturedEnd(0)};
}

qsizetype Matcher::caselessMatchEnd(QStringView text, qsizetype at) const {
    const char16_t* data = text.utf16();
    const qsizetype n = text.size();
    const char16_t* want = reinterpret_cast<const char16_t*>(m_folded.utf16());
    const qsizetype wanted = m_folded.size();
    qsizetype j = 0;
    qsizetype k = at;
    while (j < wanted) {
        if (k >= n)
            return -1;
        const char16_t u = data[k];
        if (u < 0x80) {
            // ASCII folds to itself, capitals to small letters.
            if (want[j] != (u >= 'A' && u <= 'Z' ? u + 32 : u))
                return -1;
            ++j;
            ++k;
            continue;
        }
        char32_t c = u;
        qsizetype width = 1;
        if (QChar::isHighSurrogate(u) && k + 1 < n && QChar::isLowSurrogate(data[k + 1])) {
            c = QChar::surrogateToUcs4(u, data[k + 1]);
            width = 2;
        }
        // The character's whole folding must lie in the pattern's: "s" matches no half of "ß".
        char32_t folded[3];
        const int count = CaseFolding::foldCharacter(c, folded);
        for (int f = 0; f < count; ++f) {
            if (QChar::requiresSurrogates(folded[f])) {
                if (j + 1 >= wanted || want[j] != QChar::highSurrogate(folded[f]) ||
                    want[j + 1] != QChar::lowSurrogate(folded[f]))
                    return -1;
                j += 2;
            } else {
                if (j >= wanted || want[j] != folded[f])
                    return -1;
                ++j;
            }
        }
        k += width;
    }
    return k;
}

std::optional<TextMatch> Matcher::nextIgnoringCase(QStringView text, qsizetype from) const {
    // Folding every character of the text is several times slower than looking for the few
    // units a match can start with: the (at most two) ASCII ones, and outside ASCII the
    // others, which most texts hold few of.
    const char16_t* data = text.utf16();
    const qsizetype n = text.size();
    const char16_t a = m_firstA;
    const char16_t b = m_firstB;
    const auto startsMatch = [&](char16_t u) {
        if (u == a || u == b)
            return true;
        if (u < 0x80)
            return false;
        if (m_startsOutsideBmp)
            return QChar::isHighSurrogate(u);
        return std::binary_search(m_firstOthers.begin(), m_firstOthers.end(), u);
    };
    qsizetype i = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    // Eight units at a time: the two ASCII starts, and every unit outside ASCII when one of
    // those can start a match (for most patterns none can, and the scan is as plain as a
    // search for two units).
    const auto scan = [&]<bool othersStart>() -> std::optional<TextMatch> {
        const __m128i wantA = _mm_set1_epi16(short(a));
        const __m128i wantB = _mm_set1_epi16(short(b));
        const __m128i highBits = _mm_set1_epi16(short(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            int mask =
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, wantA), _mm_cmpeq_epi16(units, wantB)));
            if constexpr (othersStart)
                mask |= ~_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, highBits), zero)) & 0xFFFF;
            while (mask != 0) {
                const int unit = __builtin_ctz(unsigned(mask)) / 2;
                if (startsMatch(data[i + unit])) {
                    if (const qsizetype end = caselessMatchEnd(text, i + unit); end >= 0)
                        return TextMatch{i + unit, end};
                }
                mask &= ~(3 << (unit * 2));
            }
        }
        return std::nullopt;
    };
    const bool othersStart = m_startsOutsideBmp || !m_firstOthers.empty();
    if (const auto found = othersStart ? scan.template operator()<true>() : scan.template operator()<false>())
        return found;
#endif
    for (; i < n; ++i) {
        if (!startsMatch(data[i]))
            continue;
        if (const qsizetype end = caselessMatchEnd(text, i); end >= 0)
            return TextMatch{i, end};
    }
    return std::nullopt;
}

qsizetype Matcher::resumeAfter(QStringView text, const TextMatch& match) {
    if (match.end > match.start)
        return match.end;
    qsizetype at = match.start + 1;
    if (at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate())
        ++at;
    else if (at < text.size() && text[at - 1] == u'\r' && text[at] == u'\n')
        ++at;
    return at;
}

QString Matcher::replacementFor(const QString& text, const TextMatch& match,
                                const QString& replacement) const {
    if (!m_query.useRegex || !replacement.contains(u'$'))
        return replacement;
    // The match was found here before: anchored at its start the expression finds it again,
    // now with its groups.
    const QRegularExpressionMatch groups =
        m_regex.match(text, match.start, QRegularExpression::NormalMatch,
                      QRegularExpression::AnchorAtOffsetMatchOption |
                          QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!groups.hasMatch())
        return replacement;
    return expandReplacement(replacement, groups);
}

QString expandReplacement(QStringView replacement, const QRegularExpressionMatch& match) {
    const int groupCount = match.regularExpression().captureCount();
    QString out;
    out.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c != u'$' || i + 1 >= replacement.size()) {
            out += c;
            continue;
        }
        const QChar n1 = replacement[i + 1];
        if (n1 == u'$') {
            out += u'$';
            ++i;
            continue;
        }
        if (!(n1 >= u'0' && n1 <= u'9')) {
            out += c;
            continue;
        }
        int group = n1.unicode() - u'0';
        qsizetype used = 1;
        if (i + 2 < replacement.size()) {
            const QChar n2 = replacement[i + 2];
            const int two = group * 10 + (n2.unicode() - u'0');
            if (n2 >= u'0' && n2 <= u'9' && two <= groupCount) {
                group = two;
                used = 2;
            }
        }
        if (group > groupCount) {
            out += c; // no such group: the text stays as typed
            continue;
        }
        out += match.capturedView(group);
        i += used;
    }
    return out;
}

} // namespace Find
