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

#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/mman.h>

namespace {

constexpr std::size_t flushSize = 1 << 20;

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

std::string escapeFor(const CodableColor& colour) {
    const QColor c = colour.toQColor();
    return "\x1b[38;2;" + std::to_string(c.red()) + ";" + std::to_string(c.green()) + ";" +
           std::to_string(c.blue()) + "m";
}

// Writes coloured runs as they arrive; base text between them in the theme's
// text colour, as every character has a colour.
class AnsiWriter {
public:
    AnsiWriter(QStringView text, const EditorTheme& theme) : m_text(text) {
        for (std::size_t i = 0; i < m_escapes.size(); ++i)
            m_escapes[i] = escapeFor(SyntaxHighlighter::codableColor(theme, HighlightRole(i)));
        m_out.reserve(flushSize + 4096);
    }

    void add(const HighlightSpan& span) {
        write(m_at, span.start, HighlightRole::text);
        write(span.start, span.end(), span.role);
        m_at = span.end();
        if (m_out.size() >= flushSize)
            flush();
    }

    void finish() {
        write(m_at, m_text.size(), HighlightRole::text);
        flush();
    }

private:
    void write(qsizetype from, qsizetype to, HighlightRole role) {
        if (to <= from)
            return;
        m_out += m_escapes[std::size_t(role)];
        appendUtf8(m_out, m_text.data() + from, m_text.data() + to);
        m_out += "\x1b[0m";
    }
    void flush() {
        std::fwrite(m_out.data(), 1, m_out.size(), stdout);
        m_out.clear();
    }

    QStringView m_text;
    std::array<std::string, 10> m_escapes;
    std::string m_out;
    qsizetype m_at = 0;
};

// Memory for the decoded text. A long text goes into transparent huge pages
// where the system offers them: the text is written once, and touching millions
// of fresh small pages one by one costs more than decoding it.
class TextBuffer {
public:
    explicit TextBuffer(std::size_t characters)
        : m_bytes(std::max<std::size_t>(characters, 1) * sizeof(QChar)) {
        constexpr std::size_t hugePage = 2 << 20;
        if (m_bytes >= hugePage) {
            m_mapped = m_bytes + hugePage;
            void* p = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                m_base = p;
                auto aligned = (reinterpret_cast<std::uintptr_t>(p) + hugePage - 1) & ~(hugePage - 1);
                m_data = reinterpret_cast<QChar*>(aligned);
                madvise(m_data, m_bytes, MADV_HUGEPAGE);
                return;
            }
        }
        m_heap = std::make_unique_for_overwrite<QChar[]>(m_bytes / sizeof(QChar));
        m_data = m_heap.get();
    }
    ~TextBuffer() {
        if (m_base)
            munmap(m_base, m_mapped);
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    QChar* get() const { return m_data; }

private:
    std::size_t m_bytes;
    std::size_t m_mapped = 0;
    void* m_base = nullptr;
    std::unique_ptr<QChar[]> m_heap;
    QChar* m_data = nullptr;
};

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
    // Mapped, not read: the bytes are decoded once, straight from the page cache.
    const qint64 size = file.size();
    const uchar* bytes = size > 0 ? file.map(0, size) : nullptr;
    QByteArray readBytes;
    if (size > 0 && !bytes) {
        readBytes = file.readAll();
        bytes = reinterpret_cast<const uchar*>(readBytes.constData());
    }
    const QByteArrayView input(bytes, bytes ? size : 0);
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    TextBuffer buffer(std::size_t(decoder.requiredSpace(input.size())));
    const QChar* end = decoder.appendToBuffer(buffer.get(), input);
    if (decoder.hasError()) {
        std::fprintf(stderr, "%s: the file is not valid UTF-8\n", argv[1]);
        return 1;
    }
    const QStringView text(buffer.get(), end - buffer.get());
    const Language language = Languages::fromExtension(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                                                : PathUtilities::pathExtension(path));
    const qint64 readMs = timer.restart();

    AnsiWriter writer(text, EditorTheme::monokai());
    qsizetype runs = 0;
    SyntaxColoring::highlight(text, language, [&](const HighlightSpan* spans, qsizetype count) {
        runs += count;
        for (qsizetype i = 0; i < count; ++i)
            writer.add(spans[i]);
    });
    writer.finish();
    std::fflush(stdout);
    if (showTimes)
        std::fprintf(stderr, "read and decode %lld ms, colour and write %lld ms (%lld runs)\n",
                     (long long)readMs, (long long)timer.elapsed(), (long long)runs);
    return 0;
}
