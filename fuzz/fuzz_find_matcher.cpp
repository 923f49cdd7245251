// Queries, texts and replacements of any shape: a search over the whole text always ends,
// every match lies inside the text and after the one before, and document positions stay
// in step with the text's CR LF breaks; a literal search ignoring case agrees with full case
// folding.
#include "Features/Find/FindSearch.h"
#include "Features/Navigation/Navigation.h"
#include "Services/CaseFolding.h"
#include "Services/TextUtilities.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    // "pattern \x01 replacement \x01 text", the text as UTF-16 when asked (lone surrogates too).
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QList<QByteArray> parts = bytes.split('\x01');
    const QString pattern = QString::fromUtf8(parts.value(0)).left(64);
    const QString replacement = QString::fromUtf8(parts.value(1)).left(64);
    const QByteArray rawText = parts.mid(2).join('\x01');
    const QString text =
        (flags & 4) ? QString(reinterpret_cast<const QChar*>(rawText.constData()), rawText.size() / 2)
                    : QString::fromUtf8(rawText);

    (void)Navigation::parseLineNumber(pattern);

    Find::Snapshot snapshot;
    snapshot.text = text;
    // The break list as the editor keeps it: every CR LF is one break.
    for (qsizetype i = 0; i < text.size();) {
        LineBreakKind kind;
        const int length = LineBreakBridge::breakAt(text, i, &kind);
        if (length > 0)
            snapshot.kinds.push_back(kind);
        i += std::max(length, 1);
    }
    const Find::Matcher matcher({pattern, bool(flags & 1), bool(flags & 2)});
    std::atomic<bool> cancelled = false;
    int previousEnd = -1;
    int previousStart = -1;
    const int documentLength =
        int(text.size() - std::count(snapshot.kinds.begin(), snapshot.kinds.end(), LineBreakKind::crlf));
    Find::findAll(snapshot, matcher, cancelled, [&](MatchChunk&& batch) {
        for (const MatchRange& m : batch) {
            if (m.start < 0 || m.end < m.start || m.end > documentLength)
                abort();
            // In order, none overlapping, and no zero-length match twice.
            if (m.start < previousEnd ||
                (m.start == m.end && m.start == previousStart && previousEnd == previousStart))
                abort();
            previousStart = m.start;
            previousEnd = m.end;
        }
    });
    // Replacements expand without reading outside the match.
    const QString clean = TextUtilities::replaceLoneSurrogates(text);
    const auto first = matcher.next(clean, 0);
    if (first)
        (void)matcher.replacementFor(clean, *first, replacement);
    // A literal search ignoring case finds what full case folding finds, where it finds it.
    if (!(flags & 1) && !(flags & 2) && !pattern.isEmpty()) {
        const CaseFolding::Match expected = CaseFolding::find(clean, CaseFolding::fold(pattern));
        if (expected.found() != first.has_value() ||
            (first && (first->start != expected.start || first->end != expected.start + expected.length)))
            abort();
    }
    return 0;
}
