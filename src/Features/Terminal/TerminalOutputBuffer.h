#pragma once

#include "Features/Terminal/ANSIParser.h"

// Output of a command on its way to the screen. It breaks lines longer than the line limit
// and keeps only the newest lines, so a program that writes faster than the view can take it
// costs bounded memory, and lines that would scroll out of the view at once never reach it.
class TerminalOutputBuffer {
public:
    static constexpr qsizetype defaultMaxLines = 100000;
    static constexpr qsizetype defaultMaxLineLength = 10000;

    explicit TerminalOutputBuffer(qsizetype maxLines = defaultMaxLines,
                                  qsizetype maxLineLength = defaultMaxLineLength);

    void append(const AnsiText& piece);
    // Hands over everything held; the position in the current line is kept, so breaking
    // long lines goes on where it stopped.
    AnsiText take();

    bool isEmpty() const { return m_held.isEmpty(); }
    // Line feeds held (the held text has this many complete lines and a partial last one).
    qsizetype lineFeeds() const { return m_lineFeeds; }
    // Characters dropped from the front since creation, because newer lines pushed them out.
    qsizetype droppedCharacters() const { return m_dropped; }

private:
    void appendLines(QStringView text, QRgb color);
    void dropOldest();

    qsizetype m_maxLines;
    qsizetype m_maxLineLength;
    AnsiText m_held;
    qsizetype m_lineFeeds = 0;
    qsizetype m_column = 0;
    qsizetype m_dropped = 0;
};
