// Colours a file with the syntax highlighter's pure function and writes it to
// standard output with ANSI 24-bit colour codes (Monokai colours).
//
//   bench_highlight_ansi FILE [LANGUAGE-EXTENSION]
//
// The language comes from the file's extension unless one is given ("py", "js").
// With KELVO_BENCH_TIMES=1 in the environment, the time of each step goes to
// standard error.
#include "Core/Editor/EditorTheme.h"
#include "Core/Syntax/SyntaxColoring.h"
#include "Core/Syntax/SyntaxHighlighter.h"
#include "Models/Language.h"
#include "Services/PathUtilities.h"
#include "Services/TextUtilities.h"

#include <QElapsedTimer>
#include <QFile>
#include <array>
#include <cstdio>
#include <string>

namespace {

// Appends UTF-16 text as UTF-8 (the input came from strict UTF-8, so it has no
// lone surrogates; any that slip through become U+FFFD).
void appendUtf8(std::string& out, const QChar* begin, const QChar* end) {
    for (const QChar* p = begin; p < end; ++p) {
        char32_t c = p->unicode();
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && p + 1 < end && p[1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), p[1].unicode());
            ++p;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

constexpr std::size_t flushSize = 1 << 20;

std::string escapeFor(const CodableColor& colour) {
    const QColor c = colour.toQColor();
    return "\x1b[38;2;" + std::to_string(c.red()) + ";" + std::to_string(c.green()) + ";" +
           std::to_string(c.blue()) + "m";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [LANGUAGE-EXTENSION]\n", argv[0]);
        return 2;
    }
    const bool showTimes = qEnvironmentVariableIntValue("KELVO_BENCH_TIMES") == 1;
    QElapsedTimer timer;
    timer.start();
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    QString error;
    const auto text = TextUtilities::decodeUtf8Strict(file.readAll(), &error);
    if (!text) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    const Language language = Languages::fromExtension(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                                                : PathUtilities::pathExtension(path));
    const qint64 readMs = timer.restart();

    const HighlightSpans spans = SyntaxColoring::highlight(*text, language);
    const qint64 colourMs = timer.restart();

    const EditorTheme& theme = EditorTheme::monokai();
    std::array<std::string, 10> escapes;
    for (std::size_t i = 0; i < escapes.size(); ++i)
        escapes[i] = escapeFor(SyntaxHighlighter::codableColor(theme, HighlightRole(i)));
    const std::string reset = "\x1b[0m";
    // Written out in pieces: a buffer the size of the whole output would cost
    // more in fresh memory than the colouring itself.
    std::string out;
    out.reserve(flushSize + 4096);
    const QChar* data = text->constData();
    qsizetype at = 0;
    // Base text is written in the theme's text colour too, as every character has a colour.
    auto appendBase = [&](qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        out += escapes[std::size_t(HighlightRole::text)];
        appendUtf8(out, data + from, data + to);
        out += reset;
    };
    for (const HighlightSpan& span : spans) {
        if (out.size() >= flushSize) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
        appendBase(at, span.start);
        out += escapes[std::size_t(span.role)];
        appendUtf8(out, data + span.start, data + span.end());
        out += reset;
        at = span.end();
    }
    appendBase(at, text->size());
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    const qint64 writeMs = timer.elapsed();
    if (showTimes)
        std::fprintf(stderr, "read %lld ms, colour %lld ms (%lld runs), write %lld ms\n", (long long)readMs,
                     (long long)colourMs, (long long)spans.size(), (long long)writeMs);
    return 0;
}
