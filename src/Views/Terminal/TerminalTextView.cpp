#include "TerminalTextView.h"

#include "Features/Terminal/TerminalColors.h"
#include "Features/Terminal/TerminalSession.h"
#include "Style/Fonts.h"

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

namespace {

bool isRemovingKey(QKeyEvent* event) {
    return event->matches(QKeySequence::Delete) || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteEndOfLine) ||
           event->matches(QKeySequence::DeleteCompleteLine) ||
           event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::Undo) ||
           event->matches(QKeySequence::Redo);
}

// A key that puts text in (the keypad's Enter puts in a line break).
bool typesText(QKeyEvent* event) {
    const QString text = event->text();
    return !text.isEmpty() &&
           (text.at(0).isPrint() || text.at(0) == QLatin1Char('\t') || text.at(0) == QLatin1Char('\r') ||
            text.at(0) == QLatin1Char('\n')) &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

} // namespace

TerminalTextView::TerminalTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("terminalTextView"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Undo would take back output and prompts along with typing.
    setUndoRedoEnabled(false);
    setFont(Fonts::monospaced(13));
    QPalette p = palette();
    const QColor black(TerminalColors::background());
    const QColor green(TerminalColors::text());
    p.setColor(QPalette::Base, black);
    p.setColor(QPalette::Window, black);
    p.setColor(QPalette::Text, green); // also the caret
    setPalette(p);
    setCurrentCharFormat(format(TerminalColors::text()));
}

void TerminalTextView::setSession(TerminalSession* session) {
    if (m_session)
        m_session->disconnect(this);
    m_session = session;
    if (!session)
        return;
    // While a command runs, nothing can be typed; selecting and copying still work.
    connect(session, &TerminalSession::runningChanged, this, [this] {
        const bool running = m_session && m_session->isRunning();
        setReadOnly(running);
        if (!running)
            setTextInteractionFlags(Qt::TextEditorInteraction);
    });
}

const QTextCharFormat& TerminalTextView::format(QRgb color) {
    auto it = m_formats.find(color);
    if (it == m_formats.end()) {
        QTextCharFormat f;
        f.setForeground(QColor(color));
        it = m_formats.insert(color, f);
    }
    return *it;
}

int TerminalTextView::documentEnd() const {
    return document()->characterCount() - 1;
}

qsizetype TerminalTextView::commandStart() const {
    return std::min<qsizetype>(m_commandStart, documentEnd());
}

void TerminalTextView::setMaximumLineCount(qsizetype lines) {
    flushPending();
    m_maxLines = std::max<qsizetype>(1, lines);
    m_pending = TerminalOutputBuffer(m_maxLines, std::numeric_limits<qsizetype>::max() / 2);
}

void TerminalTextView::appendText(const QString& text, QRgb color) {
    flushPending();
    AnsiText piece;
    piece.append(text, color);
    insertAtEnd(piece, true);
}

void TerminalTextView::appendOutput(const AnsiText& output) {
    m_pending.append(output);
    scheduleFeed();
}

void TerminalTextView::scheduleFeed() {
    if (m_feedScheduled)
        return;
    m_feedScheduled = true;
    constexpr qint64 frame = 16; // milliseconds
    const qint64 since = m_lastFeed.isValid() ? m_lastFeed.elapsed() : frame;
    QTimer::singleShot(since >= frame ? 0 : int(frame - since), this, [this] {
        m_feedScheduled = false;
        feedSome();
    });
}

void TerminalTextView::feedSome() {
    constexpr qsizetype linesPerTurn = 1000;
    m_lastFeed.start();
    insertAtEnd(m_pending.takeLines(linesPerTurn), false);
    if (!m_pending.isEmpty())
        scheduleFeed();
}

void TerminalTextView::flushPending() {
    if (!m_pending.isEmpty())
        insertAtEnd(m_pending.take(), false);
}

void TerminalTextView::appendPrompt() {
    const QString folder = m_session ? m_session->currentDirectory() : QStringLiteral("~");
    appendText(QLatin1Char('\n') + folder + QLatin1String(" $ "), TerminalColors::cyan());
}

void TerminalTextView::clearText() {
    flushPending();
    clear();
    m_commandStart = 0;
    setCurrentCharFormat(format(TerminalColors::text()));
}

void TerminalTextView::insertAtEnd(const AnsiText& text, bool scrollAlways) {
    if (text.isEmpty())
        return;
    QScrollBar* bar = verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    if (text.text.count(u'\n') >= m_maxLines) {
        // Everything shown now would scroll away: start from an empty document.
        document()->clear();
        m_commandStart = 0;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int insertedAt = cursor.position();
    cursor.beginEditBlock();
    // One insertion in the plain green; other colours are laid over the lines afterwards
    // (inserting run by run costs several times more for coloured output).
    cursor.insertText(text.text, format(TerminalColors::text()));
    cursor.endEditBlock();
    colourInserted(text, insertedAt);
    trimScrollback();
    m_commandStart = documentEnd();
    moveCaretToEnd();
    if (scrollAlways || atBottom)
        bar->setValue(bar->maximum());
}

void TerminalTextView::colourInserted(const AnsiText& text, int insertedAt) {
    // Each block keeps its colours as formats of its layout, as a syntax highlighter does.
    const QRgb plain = TerminalColors::text();
    QTextBlock block;
    QList<QTextLayout::FormatRange> ranges;
    const auto finishBlock = [&] {
        if (block.isValid() && !ranges.isEmpty()) {
            block.layout()->setFormats(ranges);
            document()->markContentsDirty(block.position(), block.length());
        }
        ranges.clear();
    };
    for (const AnsiRun& run : text.runs) {
        if (run.color == plain)
            continue;
        int from = insertedAt + int(run.start);
        const int to = from + int(run.length);
        while (from < to) {
            if (!block.isValid() || from >= block.position() + block.length()) {
                finishBlock();
                block = block.isValid() ? block.next() : document()->findBlock(from);
                while (block.isValid() && from >= block.position() + block.length())
                    block = block.next();
                if (!block.isValid())
                    return;
                ranges = block.layout()->formats();
            }
            const int blockEnd = block.position() + block.length() - 1; // before its line break
            const int end = std::min(to, blockEnd);
            if (end > from)
                ranges.append({from - block.position(), end - from, format(run.color)});
            from = end < to ? blockEnd + 1 : to;
        }
    }
    finishBlock();
}

QRgb TerminalTextView::colorAt(qsizetype position) const {
    const QTextBlock block = document()->findBlock(int(position));
    const int inBlock = int(position) - block.position();
    const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it)
        if (inBlock >= it->start && inBlock < it->start + it->length)
            return it->format.foreground().color().rgb();
    QTextCursor cursor(document());
    cursor.setPosition(int(position) + 1);
    return cursor.charFormat().foreground().color().rgb();
}

void TerminalTextView::trimScrollback() {
    QTextDocument* doc = document();
    const int excess = doc->blockCount() - int(m_maxLines);
    if (excess <= 0)
        return;
    const int removed = doc->findBlockByNumber(excess).position();
    QTextCursor cursor(doc);
    cursor.setPosition(removed, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_commandStart = std::max<qsizetype>(0, m_commandStart - removed);
}

void TerminalTextView::moveCaretToEnd() {
    // A selection the user is making (to copy) stays; otherwise typing goes to the end.
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return;
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    setCurrentCharFormat(format(TerminalColors::text()));
}

QString TerminalTextView::currentCommand() {
    flushPending();
    QTextCursor cursor(document());
    cursor.setPosition(int(commandStart()));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QString command = cursor.selectedText();
    m_charactersRead += command.size();
    command.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return command.trimmed();
}

void TerminalTextView::replaceCurrentCommand(const QString& command) {
    flushPending();
    // The new command goes in after the old one, which then goes in pieces no longer than
    // what follows them. The text's layout redraws only the line changed by each edit
    // whose removed and added characters all lie within the text as it stands after it;
    // one edit that shortened the text's last line would redraw the whole view.
    QTextDocument* doc = document();
    const int start = int(commandStart());
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    const int oldLength = cursor.position() - start;
    cursor.insertText(command, format(TerminalColors::text()));
    for (int left = oldLength; left > 0;) {
        const int after = doc->characterCount() - start - left; // the new text and the end
        const int piece = std::min(left, (left + after) / 2);
        cursor.setPosition(start);
        cursor.setPosition(start + piece, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        left -= piece;
    }
    moveCaretToEnd();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool TerminalTextView::startsBeforeCommand(const QTextCursor& cursor) const {
    return cursor.selectionStart() < commandStart();
}

QTextCursor TerminalTextView::deletionCursor(QTextCursor cursor) const {
    const int start = int(commandStart());
    const int end = std::max(cursor.selectionEnd(), start);
    cursor.setPosition(std::max(cursor.selectionStart(), start));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor;
}

QTextCursor TerminalTextView::typingCursor(QTextCursor cursor) const {
    // As in a terminal, what is typed goes to the command line: over the part of a selection
    // that lies in it, else at its end. The transcript before the prompt never changes.
    if (cursor.hasSelection()) {
        const QTextCursor inCommand = deletionCursor(cursor);
        if (inCommand.hasSelection())
            return inCommand;
    } else if (cursor.position() >= commandStart()) {
        return cursor;
    }
    cursor.movePosition(QTextCursor::End);
    return cursor;
}

void TerminalTextView::deleteSelectionInCommand() {
    QTextCursor cursor = deletionCursor(textCursor());
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
        setTextCursor(cursor);
    }
}

void TerminalTextView::cut() {
    if (!m_session) {
        QPlainTextEdit::cut();
        return;
    }
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    const QTextCursor inCommand = deletionCursor(cursor);
    if (isReadOnly() || !inCommand.hasSelection()) {
        copy(); // transcript (or a running command's screen): copied, left in place
        return;
    }
    setTextCursor(inCommand);
    QPlainTextEdit::cut();
}

void TerminalTextView::inputMethodEvent(QInputMethodEvent* event) {
    if (m_session && !isReadOnly() && (!event->commitString().isEmpty() || !event->preeditString().isEmpty()))
        setTextCursor(typingCursor(textCursor()));
    QPlainTextEdit::inputMethodEvent(event);
}

void TerminalTextView::dropEvent(QDropEvent* event) {
    // Text dragged within the terminal is copied to the command line, never moved out of
    // the transcript.
    if (event->source() == this || event->source() == viewport())
        event->setDropAction(Qt::CopyAction);
    QPlainTextEdit::dropEvent(event);
}

void TerminalTextView::contextMenuEvent(QContextMenuEvent* event) {
    // The standard menu's Cut and Delete would take text out of the transcript.
    QMenu menu(this);
    const bool editable = !isReadOnly();
    const bool inCommand = deletionCursor(textCursor()).hasSelection();
    menu.addAction(QStringLiteral("Cut"), this, &TerminalTextView::cut)->setEnabled(editable && inCommand);
    menu.addAction(QStringLiteral("Copy"), this, &QPlainTextEdit::copy)
        ->setEnabled(textCursor().hasSelection());
    menu.addAction(QStringLiteral("Paste"), this, &QPlainTextEdit::paste)->setEnabled(editable && canPaste());
    menu.addAction(QStringLiteral("Delete"), this, &TerminalTextView::deleteSelectionInCommand)
        ->setEnabled(editable && inCommand);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), this, &QPlainTextEdit::selectAll);
    menu.exec(event->globalPos());
}

bool TerminalTextView::event(QEvent* event) {
    // The terminal's own keys stay with it, also where the window has a shortcut for them.
    if (event->type() == QEvent::ShortcutOverride && m_session) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QPlainTextEdit::event(event);
}

void TerminalTextView::keyPressEvent(QKeyEvent* event) {
    if (!m_session) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (m_session->isRunning()) {
        if (event->key() == Qt::Key_Escape)
            m_session->sendInterrupt();
        else
            QPlainTextEdit::keyPressEvent(event); // read-only now: moving, selecting, copying
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
        runCurrentCommand();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        complete();
        return;
    case Qt::Key_Backspace:
        deleteBackward(event);
        return;
    case Qt::Key_Escape:
        m_session->sendInterrupt();
        return;
    case Qt::Key_Up:
        recall(m_session->getPreviousCommand());
        return;
    case Qt::Key_Down:
        recall(m_session->getNextCommand());
        return;
    default:
        break;
    }
    // The transcript before the command start is not for editing: what would remove part
    // of it removes only the part of the selection in the command, and typing over it goes
    // to the command instead.
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (isRemovingKey(event) && startsBeforeCommand(textCursor())) {
        if (textCursor().hasSelection() && !event->matches(QKeySequence::Undo) &&
            !event->matches(QKeySequence::Redo))
            deleteSelectionInCommand();
        return;
    }
    if (typesText(event) || event->key() == Qt::Key_Enter)
        setTextCursor(typingCursor(textCursor()));
    if (!textCursor().hasSelection() && textCursor().position() >= commandStart())
        setCurrentCharFormat(format(TerminalColors::text()));
    QPlainTextEdit::keyPressEvent(event);
}

void TerminalTextView::insertFromMimeData(const QMimeData* source) {
    if (m_session && m_session->isRunning())
        return;
    if (!source->hasText())
        return;
    QTextCursor cursor = typingCursor(textCursor());
    cursor.insertText(source->text(), format(TerminalColors::text()));
    setTextCursor(cursor);
}

void TerminalTextView::runCurrentCommand() {
    const QString command = currentCommand();
    QPointer<TerminalSession> session = m_session;
    session->executeCommand(command);
    // A shell command brings its own prompt when it ends.
    if (!session || !session->isRunning())
        appendPrompt();
}

void TerminalTextView::complete() {
    if (const auto completed = m_session->getTabCompletion(currentCommand()))
        replaceCurrentCommand(*completed);
}

void TerminalTextView::recall(std::optional<QString> command) {
    if (command)
        replaceCurrentCommand(*command);
}

void TerminalTextView::deleteBackward(QKeyEvent* event) {
    QTextCursor cursor = textCursor();
    const qsizetype start = commandStart();
    if (cursor.hasSelection()) {
        deleteSelectionInCommand();
        return;
    }
    if (cursor.position() <= start)
        return;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        // A word back, but never past the command start.
        QTextCursor word = cursor;
        word.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        const int to = std::max<int>(word.position(), int(start));
        cursor.setPosition(cursor.position());
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
