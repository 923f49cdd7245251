#include "TerminalOutputBuffer.h"

#include <algorithm>

TerminalOutputBuffer::TerminalOutputBuffer(qsizetype maxLines, qsizetype maxLineLength)
    : m_maxLines(std::max<qsizetype>(1, maxLines)), m_maxLineLength(std::max<qsizetype>(1, maxLineLength)) {}

void TerminalOutputBuffer::append(const AnsiText& piece) {
    for (const AnsiRun& run : piece.runs)
        appendLines(QStringView(piece.text).mid(run.start, run.length), run.color);
    // Some slack, so that dropping (which moves what is kept) happens rarely.
    if (m_lineFeeds > m_maxLines + m_maxLines / 2)
        dropOldest();
}

void TerminalOutputBuffer::appendLines(QStringView text, QRgb color) {
    while (!text.isEmpty()) {
        const qsizetype lineFeed = text.indexOf(u'\n');
        const qsizetype lineEnd = lineFeed < 0 ? text.size() : lineFeed;
        const qsizetype room = m_maxLineLength - m_column;
        if (lineEnd > room) {
            // The line is too long for the view: break it where it reaches the limit.
            m_held.append(text.first(room), color);
            m_held.append(u"\n", color);
            ++m_lineFeeds;
            m_column = 0;
            text = text.sliced(room);
            continue;
        }
        if (lineFeed < 0) {
            m_held.append(text, color);
            m_column += text.size();
            return;
        }
        m_held.append(text.first(lineFeed + 1), color);
        ++m_lineFeeds;
        m_column = 0;
        text = text.sliced(lineFeed + 1);
    }
}

void TerminalOutputBuffer::dropOldest() {
    qsizetype toDrop = m_lineFeeds - m_maxLines;
    qsizetype cut = 0;
    const QString& text = m_held.text;
    while (toDrop > 0) {
        cut = text.indexOf(u'\n', cut) + 1;
        --toDrop;
    }
    m_held.text.remove(0, cut);
    auto firstKept = std::upper_bound(m_held.runs.begin(), m_held.runs.end(), cut,
                                      [](qsizetype c, const AnsiRun& run) { return c < run.start; });
    if (firstKept != m_held.runs.begin())
        --firstKept; // the run that holds the cut
    m_held.runs.erase(m_held.runs.begin(), firstKept);
    for (AnsiRun& run : m_held.runs) {
        if (run.start < cut) {
            run.length -= cut - run.start;
            run.start = 0;
        } else {
            run.start -= cut;
        }
    }
    if (!m_held.runs.isEmpty() && m_held.runs.first().length == 0)
        m_held.runs.removeFirst();
    m_lineFeeds = m_maxLines;
    m_dropped += cut;
}

AnsiText TerminalOutputBuffer::take() {
    AnsiText out = std::move(m_held);
    m_held = AnsiText();
    m_lineFeeds = 0;
    return out;
}
