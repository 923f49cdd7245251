#pragma once

#include "Features/Terminal/TerminalDisplay.h"
#include "Features/Terminal/TerminalOutputBuffer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCharFormat>
#include <limits>

class TerminalSession;

// The terminal's text: everything its session appends, and the command being typed after
// the last prompt. Return, Tab, Escape, Up and Down become session operations; nothing
// deletes text before the command start. It keeps the newest lines only.
class TerminalTextView : public QPlainTextEdit, public TerminalDisplay {
    Q_OBJECT
public:
    static constexpr qsizetype defaultMaxLines = 10000;

    explicit TerminalTextView(QWidget* parent = nullptr);

    void setSession(TerminalSession* session);
    TerminalSession* session() const { return m_session; }

    void appendText(const QString& text, QRgb color) override;
    void appendOutput(const AnsiText& output) override;
    void appendPrompt() override;
    void clearText() override;
    void replaceCurrentCommand(const QString& command) override;

    // The colour the character at `position` is shown in.
    QRgb colorAt(qsizetype position) const;

    // Where the current command begins, in the document's positions (UTF-16 units).
    qsizetype commandStart() const;
    // The text after the command start, trimmed of white space and line ends.
    QString currentCommand();
    void setMaximumLineCount(qsizetype lines);

    // Characters read out of the document for commands since creation: a keystroke reads
    // the command, never the scrollback (tests check that it stays local).
    qsizetype charactersRead() const { return m_charactersRead; }

public slots:
    // Cut takes out only the part of the selection in the command; the transcript before the
    // prompt is copied, never removed.
    void cut();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void insertAtEnd(const AnsiText& text, bool scrollAlways);
    void colourInserted(const AnsiText& text, int insertedAt);
    void scheduleFeed();
    void feedSome();
    void flushPending();
    void trimScrollback();
    void moveCaretToEnd();
    void runCurrentCommand();
    void complete();
    void recall(std::optional<QString> command);
    void deleteBackward(QKeyEvent* event);
    bool startsBeforeCommand(const QTextCursor& cursor) const;
    // Where typed or pasted text goes: the part of the selection after the command start,
    // or, when the selection has none or the caret stands before it, the end.
    QTextCursor typingCursor(QTextCursor cursor) const;
    // The part of the selection after the command start (empty when there is none): what a
    // deletion removes.
    QTextCursor deletionCursor(QTextCursor cursor) const;
    void deleteSelectionInCommand();
    const QTextCharFormat& format(QRgb color);
    int documentEnd() const;

    QPointer<TerminalSession> m_session;
    qsizetype m_commandStart = 0;
    qsizetype m_maxLines = defaultMaxLines;
    qsizetype m_charactersRead = 0;
    QHash<QRgb, QTextCharFormat> m_formats;
    // Output not yet in the document. It goes in a few thousand lines per turn of the event
    // loop, so the window stays responsive, and what newer output pushes out before its
    // turn never goes in at all.
    TerminalOutputBuffer m_pending{defaultMaxLines, std::numeric_limits<qsizetype>::max() / 2};
    bool m_feedScheduled = false;
    // When lines last went into the document: at most one batch a frame, so a fast writer's
    // lines that would scroll away unseen are dropped from the pending lines instead of laid
    // out, and the main thread leaves the cores to the program and the reader.
    QElapsedTimer m_lastFeed;
};
