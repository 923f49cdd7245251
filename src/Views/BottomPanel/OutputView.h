#pragma once

#include "Services/GrowingText.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QPlainTextEdit;

// The Output tab: its own copy of what runs print, built from the codeOutput and
// clearOutput notifications received while it exists (the bottom panel starts a new one
// with what the code runner kept). It follows the end only while scrolled to the end, and
// keeps at most the newest outputLimit characters, the dropped start replaced by one line.
class OutputView : public QWidget {
    Q_OBJECT
public:
    // Starts observing at once, so a notification posted right after the Output tab
    // comes on screen (in the same turn) is not missed.
    explicit OutputView(const QString& bottomAnchor = QStringLiteral("outputBottom"),
                        QWidget* parent = nullptr);

    // The pieces received since creation or the last clear, concatenated (only the newest
    // part when they pass the limit).
    const QString& output() const { return m_output; }
    QString bottomAnchor() const { return m_bottomAnchor; }

    void append(const QString& piece);
    void clear();

    // Characters kept; outputLimit unless a test sets a smaller one.
    void setLimit(qsizetype characters);
    // Characters the text view holds now.
    qsizetype shownCharacters() const;

    void setColors(const QColor& background, const QColor& text);

    QPlainTextEdit* textView() const { return m_text; }

    static QString emptyText() { return QStringLiteral("No output"); }

private:
    void scheduleScrollToEnd();
    void flushPendingText();

    QString m_output;
    QString m_pendingText; // received, not yet on screen
    QString m_bottomAnchor;
    QPlainTextEdit* m_text = nullptr;
    bool m_scrollPending = false;
    qsizetype m_limit = outputLimit;
};
