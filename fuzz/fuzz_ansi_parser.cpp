// Program output split into reads at any points shows the same text in the same colours
// as the output read whole, and the runs always cover the text.
#include "Features/Terminal/ANSIParser.h"
#include "Services/ProcessSupport.h"

#include <cstdint>
#include <cstdlib>

namespace {

AnsiText show(const QByteArray& bytes, const QList<qsizetype>& cuts) {
    Utf8StreamDecoder decoder;
    ANSIParser parser;
    AnsiText out;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        parser.feed(decoder.decode(bytes.mid(from, cut - from)), out);
        from = cut;
    }
    parser.feed(decoder.decode(bytes.mid(from)), out);
    parser.feed(decoder.finish(), out);
    parser.finish(out);
    return out;
}

void checkRuns(const AnsiText& t) {
    qsizetype at = 0;
    for (qsizetype i = 0; i < t.runs.size(); ++i) {
        const AnsiRun& run = t.runs[i];
        if (run.start != at || run.length <= 0 || (i > 0 && t.runs[i - 1].color == run.color))
            abort();
        at += run.length;
    }
    if (at != t.text.size())
        abort();
    for (QChar c : t.text)
        if (c.unicode() == 0x1B || c.unicode() == u'\r')
            abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte seeds where the reads end; the rest is the output.
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const AnsiText whole = show(bytes, {});
    checkRuns(whole);

    quint32 state = data[0] * 2654435761u + 1;
    QList<qsizetype> cuts;
    for (qsizetype at = 0; at < bytes.size();) {
        state = state * 1103515245u + 12345u;
        at += 1 + qsizetype((state >> 16) % 7);
        if (at < bytes.size())
            cuts.append(at);
    }
    const AnsiText split = show(bytes, cuts);
    if (split.text != whole.text || split.runs != whole.runs)
        abort();
    return 0;
}
