// The highlighter's pure function on any text in any language: runs sorted,
// disjoint, inside the text and never base text; a part coloured alone obeys the
// same; rules searched on threads give the same answer; a rule scanned rather than
// matched finds exactly what its pattern finds.
//
// Input: the first byte picks the language; the rest is UTF-16 as it comes,
// lone surrogates included. A last odd byte of 0x7F also asks for the threaded
// search (starting threads is slow, so only now and then).
#include "Core/Syntax/SyntaxColoring.h"
#include "Core/Syntax/SyntaxRules.h"
#include "Services/TextUtilities.h"

#include <QRegularExpressionMatchIterator>
#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

void check(const HighlightSpans& spans, qsizetype textLength, qsizetype from = 0) {
    qsizetype previousEnd = from;
    for (const HighlightSpan& span : spans) {
        if (span.start < previousEnd || span.length <= 0 || span.end() > textLength ||
            span.role == HighlightRole::text)
            abort();
        previousEnd = span.end();
    }
}

// Each scanned rule of the language against its own pattern.
void checkScannedRules(const QString& text, Language language) {
    const QString subject = TextUtilities::replaceLoneSurrogates(text);
    for (const auto& rule : SyntaxRules::compiled(SyntaxRules::ruleListFor(language))) {
        if (!rule.scanner)
            continue;
        auto it = rule.expression.globalMatch(subject);
        RuleScanner::Range range{};
        qsizetype from = 0;
        while (it.hasNext()) {
            const auto m = it.next();
            if (!rule.scanner->next(subject, from, range) || range.start != m.capturedStart() ||
                range.end != m.capturedEnd())
                abort();
            from = range.end;
        }
        if (rule.scanner->next(subject, from, range))
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const auto language = Language(data[0] % languageCount);
    const bool threaded = size % 2 == 0 && data[size - 1] == 0x7F;
    QString text(qsizetype((size - 1) / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(data[1 + 2 * i] | (data[2 + 2 * i] << 8)));

    const HighlightSpans spans = SyntaxColoring::highlight(text, language);
    check(spans, text.size());
    checkScannedRules(text, language);

    if (threaded) {
        HighlightSpans streamed;
        SyntaxColoring::highlight(
            text, language,
            [&](const HighlightSpan* runs, qsizetype count) {
                for (qsizetype i = 0; i < count; ++i)
                    streamed.append(runs[i]);
            },
            SyntaxColoring::Threads::perRule);
        if (streamed != spans)
            abort();
    }

    const qsizetype firstLine = size > 1 ? data[1] % 8 : 0;
    const qsizetype lastLine = size > 2 ? firstLine + data[2] % 8 : firstLine;
    check(SyntaxColoring::highlightLines(text, language, firstLine, lastLine), text.size());
    const qsizetype from = text.size() / 3;
    check(SyntaxColoring::highlightSlice(text, language, from, 2 * text.size() / 3), text.size(), from);
    return 0;
}
