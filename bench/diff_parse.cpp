// Throughput of DiffParser::parse on about 100 MB of git diff text. Goal: 100 MB/s.
//
// Usage: bench_diff_parse [megabytes]
#include "BenchSupport.h"
#include "Features/SourceControl/DiffParser.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Files of a few hunks each, with context, removed and added lines of code-like length.
QByteArray makeDiff(qsizetype targetBytes) {
    // Every hunk holds 4 context, 4 removed, 5 added and 4 more context lines, so its header's
    // counts are right: 12 old lines and 13 new ones. Each next hunk starts 40 lines further on.
    QByteArray text;
    text.reserve(targetBytes + 4096);
    for (int file = 0; text.size() < targetBytes; ++file) {
        // file % 97 spreads the files over 97 module folders, so each file gets a different path.
        const QByteArray name =
            "src/module" + QByteArray::number(file % 97) + "/file" + QByteArray::number(file) + ".cpp";
        text += "diff --git a/" + name + " b/" + name + "\n";
        text += "index 3b18e51..a1c2f9d 100644\n";
        text += "--- a/" + name + "\n+++ b/" + name + "\n";
        int line = 10;
        for (int hunk = 0; hunk < 8; ++hunk) {
            text +=
                "@@ -" + QByteArray::number(line) + ",12 +" + QByteArray::number(line) + ",13 @@ void f()\n";
            for (int i = 0; i < 4; ++i)
                text += "     const auto value" + QByteArray::number(i) + " = compute(input, offset + " +
                        QByteArray::number(i) + ");\n";
            for (int i = 0; i < 4; ++i)
                text += "-    result.append(transform(value" + QByteArray::number(i) + ", options));\n";
            for (int i = 0; i < 5; ++i)
                text += "+    result.append(transformed(value" + QByteArray::number(i) +
                        ", options, context));\n";
            for (int i = 0; i < 4; ++i)
                text += "     // unchanged trailing context line number " + QByteArray::number(i) + "\n";
            line += 40;
        }
    }
    // Whole files are appended until the target is reached, so the text can run past it by up to
    // one file.
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for an argument that is not a number, and std::max raises that to 1 MB.
    const qsizetype megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : bench::sized(100, 2);
    // Decimal megabytes, so the size and the printed MB/s use the same unit.
    const QByteArray utf8 = makeDiff(megabytes * 1000 * 1000);
    const QString text = QString::fromUtf8(utf8);
    std::vector<double> seconds;
    qsizetype files = 0;
    qsizetype lines = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QList<DiffFile> parsed = DiffParser::parse(text);
        seconds.push_back(timer.nsecsElapsed() / 1e9);
        files = parsed.size();
        // Reset every round, so the printed files and lines are those of the last round's result.
        lines = 0;
        for (const DiffFile& f : parsed) {
            for (const DiffHunk& h : f.hunks)
                lines += h.lines.size();
        }
    }
    std::sort(seconds.begin(), seconds.end());
    const double mb = utf8.size() / 1e6;
    printf("input: %.1f MB, %lld files, %lld hunk lines\n", mb, (long long)files, (long long)lines);
    // seconds is sorted, so seconds[1] is the middle of the three: rounds of 0.9, 1.0 and 1.2 s
    // give 1.0 s, and 100 MB over 1.0 s is 100 MB/s.
    printf("parse (median of 3): %.3f s, %.1f MB/s (goal: at least 100 MB/s)\n", seconds[1], mb / seconds[1]);
    return 0;
}
