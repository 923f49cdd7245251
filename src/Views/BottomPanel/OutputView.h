#pragma once

#include "Services/OutputBlocks.h"
#include "Services/OutputTranscript.h"
#include "Views/BottomPanel/OutputTextView.h"

#include <QColor>
#include <QString>
#include <QWidget>

// The Output tab: its own copy of what runs print, built from the codeOutput and
// clearOutput notifications received while it exists (the bottom panel starts a new one
// with what the code runner kept of them). Every append scrolls it to the end, and it keeps
// at most the newest outputLimit characters, the dropped start replaced by one line.
// Appending copies the piece once; the screen catches up once per turn of the event loop,
// painting only the rows in view.
class OutputView : public QWidget {
    Q_OBJECT
public:
    // Starts observing at once, so a notification posted right after the Output tab
    // comes on screen (in the same turn) is not missed.
    explicit OutputView(const QString& bottomAnchor = QStringLiteral("outputBottom"),
                        QWidget* parent = nullptr);

    // The pieces received since creation or the last clear, concatenated (only the newest
    // part when they pass the limit).
    QString output() const { return m_blocks.text(); }
    const OutputBlocks& blocks() const { return m_blocks; }
    QString bottomAnchor() const { return m_bottomAnchor; }

    void append(QStringView piece);
    void append(const QString& piece) { append(QStringView(piece)); }
    // Appends a kept transcript piece by piece, never as one whole text, leaving out its
    // first `skip` characters.
    void appendTranscript(const OutputTranscript& transcript, qsizetype skip = 0);
    void clear();

    // Characters kept; outputLimit unless a test sets a smaller one.
    void setLimit(qsizetype characters);
    // Characters the view holds now.
    qsizetype shownCharacters() const { return m_blocks.size(); }

    void setColors(const QColor& background, const QColor& text);

    OutputTextView* textView() const { return m_text; }

    static QString emptyText() { return QStringLiteral("No output"); }

private:
    void scheduleScreenUpdate();

    OutputBlocks m_blocks;
    QString m_bottomAnchor;
    OutputTextView* m_text = nullptr;
    bool m_updatePending = false;
};
