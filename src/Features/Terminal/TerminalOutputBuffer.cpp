#include "TerminalOutputBuffer.h"

#include <algorithm>

namespace {

// Small pieces are joined (while they hold a small part of the lines kept), so that a
// program writing a line at a time costs no more to hold than one writing large blocks.
constexpr qsizetype smallPiece = 16384;

// Appends `piece` to `out` (the first run joins the last when their colours match).
void concatenate(AnsiText& out, const AnsiText& piece) {
    const qsizetype base = out.text.size();
    out.text.append(piece.text);
    for (const AnsiRun& run : piece.runs) {
        if (!out.runs.isEmpty() && out.runs.last().color == run.color)
            out.runs.last().length += run.length;
        else
            out.runs.append(AnsiRun{qint32(base + run.start), run.length, run.color});
    }
}

qsizetype positionAfterLineFeeds(const QString& text, qsizetype count) {
    qsizetype cut = 0;
    for (; count > 0; --count)
        cut = text.indexOf(u'\n', cut) + 1;
    return cut;
}

// Splits `text` at `cut`: returns the front, leaves the rest.
AnsiText splitFront(AnsiText& text, qsizetype cut) {
    AnsiText front;
    front.text = text.text.left(cut);
    text.text.remove(0, cut);
    QList<AnsiRun> rest;
    for (const AnsiRun& run : std::as_const(text.runs)) {
        const qsizetype start = run.start;
        const qsizetype end = start + run.length;
        if (start < cut)
            front.runs.append(AnsiRun{run.start, qint32(std::min(end, cut) - start), run.color});
        if (end > cut)
            rest.append(
                AnsiRun{qint32(std::max(start, cut) - cut), qint32(end - std::max(start, cut)), run.color});
    }
    text.runs = rest;
    return front;
}

} // namespace

TerminalOutputBuffer::TerminalOutputBuffer(qsizetype maxLines, qsizetype maxLineLength)
    : m_maxLines(std::max<qsizetype>(1, maxLines)), m_maxLineLength(std::max<qsizetype>(1, maxLineLength)) {}

void TerminalOutputBuffer::append(const AnsiText& piece) {
    if (piece.isEmpty())
        return;
    // Usually no line is too long: then the piece is kept as it is, its line feeds counted.
    const QStringView text(piece.text);
    qsizetype column = m_column;
    qsizetype lineFeeds = 0;
    qsizetype from = 0;
    bool fits = true;
    for (qsizetype lineFeed; fits && (lineFeed = text.indexOf(u'\n', from)) >= 0; from = lineFeed + 1) {
        fits = column + (lineFeed - from) <= m_maxLineLength;
        column = 0;
        ++lineFeeds;
    }
    Piece kept;
    if (fits && column + (text.size() - from) <= m_maxLineLength) {
        kept.text = piece;
        kept.lineFeeds = lineFeeds;
        m_column = column + (text.size() - from);
    } else {
        for (const AnsiRun& run : piece.runs)
            kept.lineFeeds += appendBroken(kept.text, text.mid(run.start, run.length), run.color);
    }

    m_lineFeeds += kept.lineFeeds;
    if (!m_pieces.empty() && m_pieces.back().text.text.size() + kept.text.text.size() <= smallPiece &&
        m_pieces.back().lineFeeds + kept.lineFeeds < std::max<qsizetype>(1, m_maxLines / 8)) {
        concatenate(m_pieces.back().text, kept.text);
        m_pieces.back().lineFeeds += kept.lineFeeds;
    } else {
        m_pieces.push_back(std::move(kept));
    }
    // Whole pieces that newer lines have pushed out go.
    while (m_pieces.size() > 1 && m_lineFeeds - m_pieces.front().lineFeeds >= m_maxLines) {
        m_lineFeeds -= m_pieces.front().lineFeeds;
        m_dropped += m_pieces.front().text.text.size();
        m_pieces.pop_front();
    }
}

qsizetype TerminalOutputBuffer::appendBroken(AnsiText& out, QStringView text, QRgb color) {
    qsizetype lineFeeds = 0;
    while (!text.isEmpty()) {
        const qsizetype lineFeed = text.indexOf(u'\n');
        const qsizetype lineEnd = lineFeed < 0 ? text.size() : lineFeed;
        const qsizetype room = m_maxLineLength - m_column;
        if (lineEnd > room) {
            // The line is too long for the view: break it where it reaches the limit.
            out.append(text.first(room), color);
            out.append(u"\n", color);
            ++lineFeeds;
            m_column = 0;
            text = text.sliced(room);
            continue;
        }
        if (lineFeed < 0) {
            out.append(text, color);
            m_column += text.size();
            break;
        }
        out.append(text.first(lineFeed + 1), color);
        ++lineFeeds;
        m_column = 0;
        text = text.sliced(lineFeed + 1);
    }
    return lineFeeds;
}

AnsiText TerminalOutputBuffer::take() {
    // Exactly the newest maxLines lines: whole pieces alone may hold a few more.
    if (m_lineFeeds > m_maxLines && !m_pieces.empty()) {
        Piece& front = m_pieces.front();
        const qsizetype excess = std::min(m_lineFeeds - m_maxLines, front.lineFeeds);
        m_dropped += splitFront(front.text, positionAfterLineFeeds(front.text.text, excess)).text.size();
        front.lineFeeds -= excess;
        m_lineFeeds -= excess;
    }
    AnsiText out;
    if (m_pieces.size() == 1) {
        out = std::move(m_pieces.front().text);
    } else {
        qsizetype size = 0;
        for (const Piece& p : m_pieces)
            size += p.text.text.size();
        out.text.reserve(size);
        for (const Piece& p : m_pieces)
            concatenate(out, p.text);
    }
    m_pieces.clear();
    m_lineFeeds = 0;
    return out;
}

AnsiText TerminalOutputBuffer::takeLines(qsizetype lines) {
    if (lines >= m_lineFeeds)
        return take();
    AnsiText out;
    while (lines > 0 && !m_pieces.empty()) {
        Piece& front = m_pieces.front();
        if (front.lineFeeds <= lines) {
            concatenate(out, front.text);
            lines -= front.lineFeeds;
            m_lineFeeds -= front.lineFeeds;
            m_pieces.pop_front();
            continue;
        }
        concatenate(out, splitFront(front.text, positionAfterLineFeeds(front.text.text, lines)));
        front.lineFeeds -= lines;
        m_lineFeeds -= lines;
        lines = 0;
    }
    return out;
}
