#include "FindMatcher.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Find {

Matcher::Matcher(Query query) : m_query(std::move(query)) {
    if (!m_query.useRegex && !m_query.caseSensitive && !m_query.pattern.isEmpty() &&
        !m_query.pattern[0].isSurrogate()) {
        const char16_t folded = m_query.pattern[0].toCaseFolded().unicode();
        for (char32_t u = 0; u <= 0xFFFF; ++u) {
            if (!QChar::isSurrogate(u) && QChar::toCaseFolded(u) == folded)
                m_firstUnits.push_back(char16_t(u));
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
    if (!m_firstUnits.empty())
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

std::optional<TextMatch> Matcher::nextIgnoringCase(QStringView text, qsizetype from) const {
    // Folding every character of the text through the general comparison is several times
    // slower than looking for the few units the pattern can start with.
    const qsizetype length = m_query.pattern.size();
    const char16_t* data = text.utf16();
    const qsizetype last = text.size() - length;
    const char16_t a = m_firstUnits[0];
    const char16_t b = m_firstUnits.size() > 1 ? m_firstUnits[1] : a;
    const bool more = m_firstUnits.size() > 2;
    qsizetype i = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    if (!more) {
        // Eight units at a time against the two the pattern can start with.
        const __m128i wantA = _mm_set1_epi16(short(a));
        const __m128i wantB = _mm_set1_epi16(short(b));
        for (; i + 8 <= last + 1; i += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            int mask =
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, wantA), _mm_cmpeq_epi16(units, wantB)));
            while (mask != 0) {
                const int unit = __builtin_ctz(unsigned(mask)) / 2;
                if (text.mid(i + unit, length).compare(m_query.pattern, Qt::CaseInsensitive) == 0)
                    return TextMatch{i + unit, i + unit + length};
                mask &= ~(3 << (unit * 2));
            }
        }
    }
#endif
    for (; i <= last; ++i) {
        const char16_t u = data[i];
        if (u != a && u != b &&
            (!more || std::find(m_firstUnits.begin() + 2, m_firstUnits.end(), u) == m_firstUnits.end()))
            continue;
        if (text.mid(i, length).compare(m_query.pattern, Qt::CaseInsensitive) == 0)
            return TextMatch{i, i + length};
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
