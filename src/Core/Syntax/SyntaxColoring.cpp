#include "SyntaxColoring.h"

#include "RuleMatches.h"
#include "Services/TextUtilities.h"
#include "SyntaxRules.h"

#include <QThread>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace SyntaxColoring {

namespace {

// Below this many UTF-16 units a text is coloured on the calling thread alone
// unless asked otherwise: handing work over would cost more than it saves.
constexpr qsizetype parallelThreshold = 128 * 1024;

// The text is painted one window at a time, each window with every rule in
// rule order, so later rules overwrite earlier ones. A window's roles fit in the
// processor's cache, and nothing the size of the text is allocated but the result.
constexpr qsizetype windowSize = 32 * 1024;

// Every rule's matches are painted into one role per UTF-16 unit, window by
// window; each window's roles are collapsed into runs and handed to the sink.
// Only the runs before `end` are painted when it is given: the rules still see the whole
// subject (a match that starts before `end` is found whole), but none searches further.
void colour(const QString& subject, Language language, const SpanSink& sink, Threads threads,
            qsizetype end = -1, const std::atomic_bool* stop = nullptr) {
    const qsizetype n = end < 0 ? subject.size() : std::min(end, subject.size());
    if (n == 0)
        return;
    const auto& rules = SyntaxRules::compiled(SyntaxRules::ruleListFor(language));
    // The rules do not depend on each other, so on a long text workers search
    // while this thread paints.
    const bool parallel =
        threads == Threads::perRule ||
        (threads == Threads::automatic && n >= parallelThreshold && QThread::idealThreadCount() > 1);
    // Searches are handed to workers last rule first: the workers take up the
    // later rules while this thread, which paints from the first rule on, takes
    // back and runs the first rules that no worker was free for.
    std::vector<std::unique_ptr<RuleMatches>> sources(rules.size());
    for (std::size_t i = rules.size(); i-- > 0;)
        sources[i] = std::make_unique<RuleMatches>(rules[i], subject, parallel);
    std::vector<RuleMatches::Range> pending(rules.size());
    std::vector<bool> hasPending(rules.size(), false);
    for (std::size_t i = 0; i < rules.size(); ++i)
        hasPending[i] = sources[i]->next(pending[i]);

    std::vector<HighlightRole> roles(static_cast<std::size_t>(std::min(n, windowSize)));
    std::vector<HighlightSpan> runs;
    // The last run of a window may go on in the next one; it is handed out once it ends.
    std::optional<HighlightSpan> open;
    for (qsizetype windowStart = 0; windowStart < n; windowStart += windowSize) {
        // Leaving here ends the searches on the workers too (their sources go).
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        const qsizetype windowEnd = std::min(n, windowStart + windowSize);
        HighlightRole* window = roles.data();
        std::fill(window, window + (windowEnd - windowStart), HighlightRole::text);
        for (std::size_t i = 0; i < rules.size(); ++i) {
            RuleMatches::Range& m = pending[i];
            while (hasPending[i] && m.start < windowEnd) {
                const qsizetype from = std::max(m.start, windowStart);
                const qsizetype to = std::min(m.end, windowEnd);
                std::fill(window + (from - windowStart), window + (to - windowStart), rules[i].role);
                if (m.end > windowEnd)
                    break; // the rest of this match belongs to later windows
                hasPending[i] = sources[i]->next(m);
            }
        }
        runs.clear();
        for (qsizetype i = windowStart; i < windowEnd;) {
            const HighlightRole role = window[i - windowStart];
            qsizetype j = i + 1;
            while (j < windowEnd && window[j - windowStart] == role)
                ++j;
            if (open && open->end() == i && open->role == role) {
                open->length += j - i;
            } else if (role != HighlightRole::text) {
                if (open)
                    runs.push_back(*open);
                open = HighlightSpan{i, j - i, role};
            }
            i = j;
        }
        if (open && open->end() < windowEnd) {
            runs.push_back(*open);
            open.reset();
        }
        if (!runs.empty())
            sink(runs.data(), qsizetype(runs.size()));
    }
    if (open)
        sink(&*open, 1);
}

template <typename Run> void withWellFormedText(QStringView text, Run run) {
    // The engine rejects ill-formed UTF-16 outright; a lone surrogate becomes
    // U+FFFD (same length, so offsets stay valid) before any rule runs. Only then
    // is the text copied: otherwise the rules read the caller's text for the
    // length of the call.
    run(TextUtilities::replaceLoneSurrogates(QString::fromRawData(text.data(), text.size())));
}

} // namespace

void highlight(QStringView text, Language language, const SpanSink& sink, Threads threads,
               const std::atomic_bool* stop) {
    withWellFormedText(text,
                       [&](const QString& subject) { colour(subject, language, sink, threads, -1, stop); });
}

HighlightSpans highlight(QStringView text, Language language, const std::atomic_bool& stop) {
    HighlightSpans spans;
    highlight(
        text, language,
        [&](const HighlightSpan* runs, qsizetype count) {
            for (qsizetype i = 0; i < count; ++i)
                spans.append(runs[i]);
        },
        Threads::automatic, &stop);
    return spans;
}

HighlightSpans highlight(QStringView text, Language language) {
    const std::atomic_bool never{false};
    return highlight(text, language, never);
}

HighlightSpans highlightPrefix(QStringView text, Language language, qsizetype end) {
    HighlightSpans spans;
    if (end <= 0)
        return spans;
    // Searching ahead on workers would search the whole text.
    withWellFormedText(text, [&](const QString& subject) {
        colour(
            subject, language,
            [&](const HighlightSpan* runs, qsizetype count) {
                for (qsizetype i = 0; i < count; ++i)
                    spans.append(runs[i]);
            },
            Threads::callerOnly, end);
    });
    return spans;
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
