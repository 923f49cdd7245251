#include "SyntaxColoring.h"

#include "Services/TextUtilities.h"
#include "SyntaxRules.h"

#include <QRegularExpressionMatchIterator>
#include <algorithm>
#include <vector>

namespace SyntaxColoring {

namespace {

bool hasLoneSurrogate(QStringView text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

// Paints every match of every rule into one role per UTF-16 unit, in rule order,
// so later rules overwrite earlier ones; then collapses the roles into runs.
HighlightSpans colour(const QString& subject, Language language) {
    const qsizetype n = subject.size();
    HighlightSpans spans;
    if (n == 0)
        return spans;
    std::vector<HighlightRole> roles(static_cast<std::size_t>(n), HighlightRole::text);
    for (const SyntaxRules::CompiledRule& rule : SyntaxRules::compiled(SyntaxRules::ruleListFor(language))) {
        QRegularExpressionMatchIterator it = rule.expression.globalMatch(subject);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype start = match.capturedStart();
            const qsizetype end = match.capturedEnd();
            std::fill(roles.begin() + start, roles.begin() + end, rule.role);
        }
    }
    for (qsizetype i = 0; i < n;) {
        const HighlightRole role = roles[static_cast<std::size_t>(i)];
        qsizetype j = i + 1;
        while (j < n && roles[static_cast<std::size_t>(j)] == role)
            ++j;
        if (role != HighlightRole::text)
            spans.append({i, j - i, role});
        i = j;
    }
    return spans;
}

} // namespace

HighlightSpans highlight(QStringView text, Language language) {
    // The engine rejects ill-formed UTF-16 outright; a lone surrogate becomes
    // U+FFFD (same length, so offsets stay valid) before any rule runs.
    if (hasLoneSurrogate(text))
        return colour(TextUtilities::replaceLoneSurrogates(text.toString()), language);
    // No copy: the rules read the caller's text for the length of this call.
    return colour(QString::fromRawData(text.data(), text.size()), language);
}

HighlightSpans highlightSlice(QStringView text, Language language, qsizetype from, qsizetype to) {
    from = std::clamp<qsizetype>(from, 0, text.size());
    to = std::clamp<qsizetype>(to, from, text.size());
    HighlightSpans spans = highlight(text.sliced(from, to - from), language);
    for (HighlightSpan& span : spans)
        span.start += from;
    return spans;
}

HighlightSpans highlightLines(QStringView text, Language language, qsizetype firstLine, qsizetype lastLine) {
    if (lastLine < firstLine || lastLine < 0)
        return {};
    firstLine = std::max<qsizetype>(firstLine, 0);
    qsizetype line = 0;
    qsizetype from = firstLine == 0 ? 0 : -1;
    qsizetype to = text.size();
    for (qsizetype i = 0; i < text.size();) {
        const int breakLength = TextUtilities::lineBreakLength(text, i);
        if (breakLength == 0) {
            ++i;
            continue;
        }
        if (line == lastLine) {
            to = i;
            break;
        }
        i += breakLength;
        ++line;
        if (line == firstLine)
            from = i;
    }
    if (from < 0)
        return {};
    return highlightSlice(text, language, from, to);
}

} // namespace SyntaxColoring
