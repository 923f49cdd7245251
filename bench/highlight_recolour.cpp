// One full recolour of a 10,000-line file: the pure function over the whole
// text, then applying the colours to a QTextDocument laid out as the editor
// lays out plain text. Goal: under 20 ms. Prints medians.
//
//   bench_highlight_recolour [RUNS]
#include "BenchSupport.h"
#include "Core/Editor/EditorTheme.h"
#include "Core/Syntax/SyntaxColoring.h"
#include "Core/Syntax/SyntaxHighlighter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::median;

// 10,000 lines of varied Python: functions, classes, strings, comments and a
// docstring in every block of 25 lines.
QString tenThousandLines() {
    const char* block = R"(# Section %1: helpers for the report pipeline.
class Report%1(object):
    """Collects rows and writes a summary.

    Rows are dictionaries; the summary is plain text.
    """
    limit = %1 * 2 + 0.5

    def __init__(self, name, rows=None):
        self.name = name
        self.rows = rows or []

    @property
    def size(self):
        return len(self.rows)  # number of rows

    def add(self, key, value=None):
        if key is None or value == 'skip':
            raise ValueError("bad key: %r" % (key,))
        for i, row in enumerate(sorted(self.rows)):
            if row["id"] == key and not row.get('done'):
                row['value'] = value if value is not None else 3.14159
                break
        return self
def summarise_%1(report): return 'Report %s' % report.name
)";
    QString text;
    for (int i = 0; i < bench::sized(400, 20); ++i)
        text += QString::fromLatin1(block).arg(i);
    text.chop(1); // 400 blocks of 25 lines: 10,000 lines (500 in the short run)
    return text;
}

// Wall time and the processor time of this thread: on a busy machine the
// second shows what the work itself costs, without the waits for a processor.
class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart() {
        m_wall.start();
        m_cpu = bench::threadCpuMs();
    }
    double wallMs() const { return double(m_wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return bench::threadCpuMs() - m_cpu; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

struct Figures {
    std::vector<double> wall, cpu;
    void add(const Stopwatch& s) {
        wall.push_back(s.wallMs());
        cpu.push_back(s.cpuMs());
    }
};

} // namespace

int main(int argc, char** argv) {
    bench::offscreenUnlessSet();
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : bench::sized(21, 2);

    const QString text = tenThousandLines();
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(text);
    SyntaxHighlighter highlighter;
    highlighter.highlight(&document, Language::python); // compiles the rules once

    Figures pure, fullChange, noChange;
    const EditorTheme* themes[] = {&EditorTheme::dracula(), &EditorTheme::monokai()};
    for (int run = 0; run < runs; ++run) {
        Stopwatch watch;
        const HighlightSpans spans = SyntaxColoring::highlight(document.toRawText(), Language::python);
        pure.add(watch);

        // Every block changes colour: the theme alternates.
        highlighter.setTheme(*themes[run % 2]);
        watch.restart();
        const int changed = highlighter.highlight(&document, Language::python);
        fullChange.add(watch);
        if (changed < document.blockCount() / 2)
            std::fprintf(stderr, "only %d blocks changed\n", changed);

        // Nothing changes: the same theme again (the pass after a keystroke that
        // changed no colours).
        watch.restart();
        highlighter.highlight(&document, Language::python);
        noChange.add(watch);
        (void)spans;
    }
    std::printf("%d-line Python file (%lld characters), %d runs, medians (wall / thread CPU):\n",
                document.blockCount(), (long long)text.size(), runs);
    auto line = [](const char* what, const Figures& f, const char* note) {
        std::printf("  %-40s %7.2f ms / %7.2f ms%s\n", what, median(f.wall), median(f.cpu), note);
    };
    line("pure function only:", pure, "");
    line("full recolour, every line changes:", fullChange, "   (goal: under 20 ms)");
    line("full recolour, no line changes:", noChange, "");
    return 0;
}
