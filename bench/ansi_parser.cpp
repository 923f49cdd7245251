// Speed of the terminal's colour parser on 80-column lines: plain text, and text with a
// colour escape every 16 characters. Also the whole way a read takes on the terminal's
// reading thread: UTF-8 decoding, parsing and the bounded output buffer.
//
//   bench_ansi_parser [MEGABYTES]
#include "BenchSupport.h"
#include "Features/Terminal/ANSIParser.h"
#include "Features/Terminal/TerminalOutputBuffer.h"
#include "Services/ProcessSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

QByteArray plain(qsizetype bytes) {
    QByteArray out;
    out.reserve(bytes + 100);
    const QByteArray words =
        "lorem ipsum dolor sit amet, consectetur adipiscing elit; sed do eiusmod tempor ";
    for (int i = 0; out.size() < bytes; ++i) {
        const QByteArray number = QByteArray::number(i);
        out += number + ' ' + words.left(78 - number.size()) + '\n';
    }
    out.truncate(bytes);
    return out;
}

// An escape before every 16 characters of text, cycling through plain and 256-colour codes.
QByteArray coloured(qsizetype bytes) {
    // The whole plain text is built first, but the escapes added on the way fill `out` before the
    // text runs out, so only its front part is used and the result is truncated to exactly
    // `bytes`.
    const QByteArray text = plain(bytes);
    static const char* const escapes[] = {
        "\x1b[31m", "\x1b[0m", "\x1b[1;34m", "\x1b[38;5;208m", "\x1b[38;2;10;200;30m", "\x1b[m"};
    QByteArray out;
    out.reserve(bytes * 2);
    for (qsizetype at = 0, k = 0; at < text.size() && out.size() < bytes; at += 16, ++k)
        out += escapes[k % 6] + text.mid(at, 16);
    out.truncate(bytes);
    return out;
}

struct Figures {
    double parseMiBps;
    double wholeMiBps;
};

Figures measure(const QByteArray& bytes) {
    const double mib = bytes.size() / 1048576.0;
    // Decoded once up front, so the parse-only rounds time the parser alone and not UTF-8
    // decoding.
    const QString text = QString::fromUtf8(bytes);
    // Seconds of the fastest round so far; 1e9 only stands until the first round replaces it.
    double bestParse = 1e9, bestWhole = 1e9;
    constexpr qsizetype readSize = 1 << 16;
    for (int round = 0; round < 5; ++round) {
        {
            ANSIParser parser;
            AnsiText out;
            QElapsedTimer timer;
            timer.start();
            // The last piece may be shorter than 64 KiB, because mid stops at the end of the text.
            for (qsizetype at = 0; at < text.size(); at += readSize) {
                parser.feed(QStringView(text).mid(at, readSize), out);
                out.clear();
            }
            bestParse = std::min(bestParse, timer.nsecsElapsed() / 1e9);
        }
        {
            // The second timing starts from raw bytes, as a read would, and fromRawData slices
            // them without copying.
            Utf8StreamDecoder decoder;
            ANSIParser parser;
            TerminalOutputBuffer buffer;
            AnsiText piece;
            QElapsedTimer timer;
            timer.start();
            for (qsizetype at = 0; at < bytes.size(); at += readSize) {
                parser.feed(decoder.decode(QByteArray::fromRawData(bytes.constData() + at,
                                                                   std::min(readSize, bytes.size() - at))),
                            piece);
                buffer.append(piece);
                piece.clear();
            }
            bestWhole = std::min(bestWhole, timer.nsecsElapsed() / 1e9);
        }
    }
    // MiB over the best seconds: 100 MiB parsed in 0.25 s gives 400 MiB/s, the plain goal.
    return {mib / bestParse, mib / bestWhole};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A numeric argument gives the size in MiB; one that does not parse becomes 0. Without an
    // argument the short run uses 2 MiB.
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : bench::sized(100, 2);
    const qsizetype bytes = megabytes * 1024 * 1024;
    std::printf("%lld MiB of 80-column lines, read in 64 KiB pieces; best of 5\n", (long long)megabytes);
    // The goals are only printed next to the figures; nothing checks them and the exit code is 0.
    const Figures p = measure(plain(bytes));
    std::printf("plain                 : parse %7.1f MiB/s (goal 400); decode+parse+buffer %7.1f MiB/s\n",
                p.parseMiBps, p.wholeMiBps);
    const Figures c = measure(coloured(bytes));
    std::printf("escape per 16 chars   : parse %7.1f MiB/s (goal 150); decode+parse+buffer %7.1f MiB/s\n",
                c.parseMiBps, c.wholeMiBps);
    return 0;
}
