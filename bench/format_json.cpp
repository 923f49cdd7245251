// Formatting a 5 MB JSON text with JSONFormatter (goal: under 1 s).
#include "BenchSupport.h"
#include "Features/Formatter/JSONFormatter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Appends one record per pass until the text reaches at least `characters` UTF-16 units, so it
// overshoots by up to one record. Each record carries its index, escaped quotes and slash, a
// 20-digit integer, nulls, booleans, an empty object and padded strings.
QString makeJson(qsizetype characters) {
    QString json = QStringLiteral("[");
    for (int i = 0; json.size() < characters; ++i) {
        if (i > 0)
            json += u',';
        json +=
            QStringLiteral(
                R"({"zeta":%1,"alpha":"item %1 with \"quotes\" and \u00e9 \/ slash","id":12345678901234567890,)"
                R"("tags":["a","b","c",null,true,false],"nested":{"y":-1.5e-7,"x":[{"k":0.10},{}],"b":"  two  "}})")
                .arg(i);
    }
    json += u']';
    return json;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The full 5 MiB input, or 200 KiB in the short run.
    const QString json = makeJson(bench::sized(5 * 1024 * 1024, 200 * 1024));
    std::vector<double> ms;
    qsizetype outSize = 0;
    for (int run = 0; run < bench::sized(7, 2); ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString formatted = JSONFormatter::format(json, 2);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        outSize = formatted.size();
        // Formatting with an indent of 2 must add whitespace, so output equal to the input ends
        // the benchmark with status 1.
        if (formatted == json)
            return 1;
    }
    // After sorting, the median sits at index size / 2 (index 3 of 7 runs), the minimum at the
    // front and the maximum at the back.
    std::sort(ms.begin(), ms.end());
    printf(
        "format %.1f MB JSON (%lld characters in, %lld out): median %.1f ms, min %.1f ms, max %.1f ms (goal "
        "< 1000 ms)\n",
        json.size() / 1048576.0, qlonglong(json.size()), qlonglong(outSize), ms[ms.size() / 2], ms.front(),
        ms.back());
    return 0;
}
