// The segments of both sides always spell the two lines.
#include "Features/SourceControl/WordDiff.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

namespace {
QString joined(const QList<WordDiff::Segment>& segments) {
    QString text;
    for (const WordDiff::Segment& s : segments)
        text += s.text;
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input holds the two lines separated by the first line feed.
    const QString text = fuzzsupport::textFrom(data, size);
    const qsizetype split = text.indexOf(u'\n');
    const QString oldLine = split < 0 ? text : text.left(split);
    const QString newLine = split < 0 ? QString() : text.mid(split + 1);
    const WordDiff::Result result = WordDiff::diff(oldLine, newLine);
    if (result.oldSegments.isEmpty() && result.newSegments.isEmpty() &&
        !(oldLine.isEmpty() && newLine.isEmpty()))
        return 0; // too large to compare
    if (joined(result.oldSegments) != oldLine || joined(result.newSegments) != newLine)
        abort();
    for (const WordDiff::Segment& s : result.oldSegments) {
        if (s.kind == WordDiff::SegmentKind::added || s.text.isEmpty())
            abort();
    }
    for (const WordDiff::Segment& s : result.newSegments) {
        if (s.kind == WordDiff::SegmentKind::removed || s.text.isEmpty())
            abort();
    }
    return 0;
}
