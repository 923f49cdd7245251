#pragma once

#include "Features/Terminal/ANSIParser.h"

#include <deque>

// Output of a command on its way to the screen. It breaks lines longer than the line limit
// and keeps only the newest lines, so a program that writes faster than the view can take it
// costs bounded memory, and lines that would scroll out of the view at once never reach it.
// Pieces are kept as they came, so dropping old lines moves no text.
class TerminalOutputBuffer {
public:
    static constexpr qsizetype defaultMaxLines = 10000;
    static constexpr qsizetype defaultMaxLineLength = 10000;

    explicit TerminalOutputBuffer(qsizetype maxLines = defaultMaxLines,
                                  qsizetype maxLineLength = defaultMaxLineLength);

    void append(const AnsiText& piece);
    // Hands over everything held; the position in the current line is kept, so breaking
    // long lines goes on where it stopped.
    AnsiText take();
    // Hands over the oldest `lines` lines held (all when fewer are held).
    AnsiText takeLines(qsizetype lines);

    bool isEmpty() const { return m_pieces.empty(); }
    // Line feeds held: the newest maxLines lines and at most an eighth more.
    qsizetype lineFeeds() const { return m_lineFeeds; }
    // Characters dropped from the front since creation, because newer lines pushed them out.
    qsizetype droppedCharacters() const { return m_dropped; }

private:
    struct Piece {
        AnsiText text;
        qsizetype lineFeeds = 0;
    };

    // Appends `text` to `out`, breaking lines at the limit; returns the line feeds added.
    qsizetype appendBroken(AnsiText& out, QStringView text, QRgb color);

    qsizetype m_maxLines;
    qsizetype m_maxLineLength;
    std::deque<Piece> m_pieces;
    qsizetype m_lineFeeds = 0;
    qsizetype m_column = 0;
    qsizetype m_dropped = 0;
};
