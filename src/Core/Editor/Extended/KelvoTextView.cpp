/*
 * KelvoTextView is the extended editor's text view: it routes keys, runs line commands and keeps a
 * mark on the bracket that matches the one before the caret. A key press is offered in turn to
 * completion, the Ctrl chords, Escape for extra cursors, the find bar, Ctrl+Space and typed pairs;
 * only then does the base view edit. The container's managers are used only while they point at
 * this view. A line command works on a slice of whole lines taken as the user's text, so CR LF
 * counts as two characters, and its result is mapped back to document positions. Any edit clears
 * the bracket mark, and each handled key looks for it again.
 */
#include "KelvoTextView.h"

#include "AutoCompleteManager.h"
#include "BracketMatching.h"
#include "Core/Editor/LineBreakBridge.h"
#include "FindBar.h"
#include "FindBarHost.h"
#include "KelvoEditorContainer.h"
#include "MultiCursorManager.h"
#include "PaintedRangeLayers.h"
#include "SelectionManager.h"
#include "Services/Console.h"
#include "Style/SystemColors.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTimer>

using namespace LineCommands;

namespace {

// Document position of an offset into the user's text of [from, ...): a CR LF break is
// two characters there and one separator in the document.
int documentPosition(int from, QStringView local, int offset) {
    // Every character counts one position except the CR of a CR LF pair; for example from 10 with
    // "a\r\nb" and offset 4 gives 13, and an offset past the slice stops at its end.
    int position = from;
    for (int i = 0; i < offset && i < local.size(); ++i) {
        if (!(local[i] == u'\r' && i + 1 < local.size() && local[i + 1] == u'\n'))
            ++position;
    }
    return position;
}

// Position of the bracket matching the one at `at`, walking the document's lines outward
// from it and stopping at the match (so a near match costs its distance, not the text). A
// line break is never a bracket, so the walk goes line by line; past a few hundred lines
// the whole text is read once and searched at full speed.
int matchInDocument(const QTextDocument& doc, int at, qint64& scanned) {
    // The walk goes line by line for at most this many lines, and after that the rest is searched
    // over the document's raw text.
    constexpr int linesWalked = 256;
    const QChar same = doc.characterAt(at);
    const QChar other = BracketMatching::partner(same);
    const bool forward = same == u'(' || same == u'[' || same == u'{';
    QTextBlock block = doc.findBlock(at);
    qsizetype from = at - block.position();
    // The bracket itself opens depth 1: each further `same` deepens it, each `other` lowers it,
    // and reaching 0 marks the match.
    int depth = 1;
    for (int walked = 0; block.isValid(); ++walked) {
        if (walked == linesWalked) {
            // The document's raw text has its positions, one separator per break.
            qsizetype far = 0;
            const int match = BracketMatching::matchingBracket(doc.toRawText(), at + 1, &far);
            scanned += far;
            return match;
        }
        const QString line = block.text();
        if (forward) {
            for (qsizetype i = from + 1; i < line.size(); ++i) {
                ++scanned;
                if (line[i] == same)
                    ++depth;
                else if (line[i] == other && --depth == 0)
                    return block.position() + int(i);
            }
            block = block.next();
            // Setting -1 makes the next line's scan start at index 0.
            from = -1;
        } else {
            // On the bracket's own line the scan starts just before it. Earlier lines start from
            // their last character, because `from` was set to their length.
            for (qsizetype i = std::min(from, line.size()) - 1; i >= 0; --i) {
                ++scanned;
                if (line[i] == same)
                    ++depth;
                else if (line[i] == other && --depth == 0)
                    return block.position() + int(i);
            }
            block = block.previous();
            // Past the first block, `from` is 0 and the loop then ends on the invalid block.
            from = block.isValid() ? block.text().size() : 0;
        }
    }
    // The document ran out with depth still above 0: there is no match.
    return -1;
}

} // namespace

KelvoTextView::KelvoTextView(QWidget* parent)
    : EditorTextView(parent),
      m_findBarHost(new FindBarHost(this, [this](const QMargins& m) { setViewportMargins(m); })) {
    // A mark stands for the text as it was: any edit takes it away, and the keys that
    // should show one look for it again after their edit.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        // A change of length shifts every later position, so the mark goes. An equal-length change
        // (a format change) keeps it unless it rewrote the marked character.
        if (m_matchingBracket &&
            (removed != added || (*m_matchingBracket >= position && *m_matchingBracket < position + added)))
            setMatchingBracket(std::nullopt);
    });
}

void KelvoTextView::setTextInsets(int left, int top, int right, int bottom) {
    m_findBarHost->setInsets(QMargins(left, top, right, bottom));
}

FindBar* KelvoTextView::findBar() {
    return m_findBarHost->bar();
}

bool KelvoTextView::isFindBarShown() const {
    return m_findBarHost->isShown();
}

QColor KelvoTextView::matchingBracketColor() {
    QColor color = SystemColors::color(SystemColor::yellow);
    color.setAlphaF(0.3f);
    return color;
}

AutoCompleteManager* KelvoTextView::completion() const {
    AutoCompleteManager* manager = m_container ? m_container->autoCompleteManager() : nullptr;
    // A manager that serves another view counts as none, so its keys can never edit this text.
    return manager && manager->textView() == this ? manager : nullptr;
}

MultiCursorManager* KelvoTextView::cursors() const {
    MultiCursorManager* manager = m_container ? m_container->multiCursorManager() : nullptr;
    return manager && manager->textView() == this ? manager : nullptr;
}

SelectionManager* KelvoTextView::selections() const {
    SelectionManager* manager = m_container ? m_container->selectionManager() : nullptr;
    return manager && manager->textView() == this ? manager : nullptr;
}

bool KelvoTextView::dismissExtraCursors() {
    MultiCursorManager* cursors = this->cursors();
    // False also when no container or manager is reachable, so Escape falls through to the find
    // bar.
    if (!cursors || cursors->positions().empty())
        return false;
    cursors->reset();
    return true;
}

void KelvoTextView::triggerCompletion() {
    if (AutoCompleteManager* manager = completion())
        manager->triggerCompletion(m_container->currentLanguage());
}

void KelvoTextView::keyPressEvent(QKeyEvent* event) {
    // Completion comes first so that its popup can take keys such as arrows or Return before any
    // other handler.
    if (AutoCompleteManager* manager = completion(); manager && manager->handleKeyEvent(event)) {
        event->accept();
        return;
    }
    // Ctrl+Space matches no chord here and returns false, so it reaches the completion check below
    // unless the find bar takes it.
    if ((event->modifiers() & Qt::ControlModifier) && handleCommandChord(event)) {
        event->accept();
        return;
    }
    // Escape takes the extra cursors away, as a click does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && dismissExtraCursors()) {
        event->accept();
        return;
    }
    if (m_findBarHost->handleEscape(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        triggerCompletion();
        event->accept();
        return;
    }
    if (typePair(event)) {
        event->accept();
        return;
    }
    // Only keys no handler took reach the base edit; letters, "_" and "@" then ask for completion.
    EditorTextView::keyPressEvent(event);
    const QString text = event->text();
    if (!text.isEmpty() && (text.front().isLetter() || text == u"_" || text == u"@") && !typesNoText(event))
        triggerCompletion();
    // The edit just made cleared any mark through contentsChange, so the match is looked for again
    // at the new caret.
    updateBracketMatching();
}

bool KelvoTextView::handleCommandChord(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();
    // This returns true even with no manager, so Alt+Up/Down never reaches the base view.
    if (mods == Qt::AltModifier && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        // The column grows from the manager's own cursors: with none, the chords add nothing.
        if (MultiCursorManager* manager = cursors())
            key == Qt::Key_Down ? manager->addCursorBelow() : manager->addCursorAbove();
        return true;
    }
    if (mods == Qt::ShiftModifier && key == Qt::Key_L) {
        if (SelectionManager* manager = selections())
            manager->selectAllOccurrences();
        return true;
    }
    if (m_findBarHost->handleChord(event))
        return true;
    // The remaining chords are plain Ctrl only and edit text, so a read-only view hands them back.
    if (mods != Qt::NoModifier || isReadOnly())
        return false;
    switch (key) {
    case Qt::Key_Slash:
        runLineCommand(toggleComment);
        return true;
    case Qt::Key_BracketLeft:
        runLineCommand(decreaseIndent);
        return true;
    case Qt::Key_BracketRight:
        // These commands return a plain TextEdit, and the lambda wraps it in an optional to fit
        // Command.
        runLineCommand(
            [](QStringView t, Selection s) -> std::optional<TextEdit> { return increaseIndent(t, s); });
        return true;
    case Qt::Key_D:
        runLineCommand(
            [](QStringView t, Selection s) -> std::optional<TextEdit> { return duplicateLines(t, s); });
        return true;
    case Qt::Key_L:
        // Without a selection manager, Ctrl+L is still used up but selects nothing.
        if (selections())
            runLineCommand(
                [](QStringView t, Selection s) -> std::optional<TextEdit> { return selectLines(t, s); });
        return true;
    default:
        return false;
    }
}

bool KelvoTextView::typePair(QKeyEvent* event) {
    const QString text = event->text();
    // Only one typed character with no Ctrl, Alt or Meta makes a pair, and never in a read-only
    // view.
    if (text.size() != 1 || isReadOnly() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const std::optional<QChar> closer = closerFor(text.front());
    if (!closer)
        return false;
    QTextCursor cursor = textCursor();
    // The pair replaces any selection in a single undo step, inserted with an empty character
    // format.
    cursor.beginEditBlock();
    cursor.insertText(QString(text.front()) + *closer, QTextCharFormat());
    cursor.endEditBlock();
    // Moving back one character leaves the caret between opener and closer.
    cursor.movePosition(QTextCursor::PreviousCharacter);
    setTextCursor(cursor);
    ensureCursorVisible();
    // The caret now sits inside a fresh pair: an old mark no longer means anything.
    setMatchingBracket(std::nullopt);
    triggerCompletion();
    return true;
}

void KelvoTextView::runLineCommand(const Command& command) {
    QTextDocument* doc = document();
    QTextCursor cursor = textCursor();
    const QTextBlock first = doc->findBlock(cursor.selectionStart());
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    // The lines touched, the break before them (a removal must not join it with the
    // line's own break) and the last line's break, as the user's text.
    const int from = first.previous().isValid() ? first.position() - 1 : first.position();
    // A block with a successor includes its separator. The last block's length counts one position
    // past the text, so 1 is taken off.
    const int to =
        last.next().isValid() ? last.position() + last.length() : last.position() + last.length() - 1;
    const QString local = LineBreakBridge::text(*doc, from, to);
    // The length of the user's text from `from` to a position turns a document position into an
    // offset in `local`.
    const auto localOffset = [&](int position) {
        return int(LineBreakBridge::text(*doc, from, position).size());
    };
    const Selection selection{localOffset(cursor.anchor()), localOffset(cursor.position())};
    const std::optional<TextEdit> edit = command(local, selection);
    if (!edit)
        return;
    // A command that only selects, such as selectLines, leaves the document and its undo history
    // untouched.
    if (edit->removed > 0 || !edit->inserted.isEmpty()) {
        QTextCursor editor(doc);
        editor.setPosition(documentPosition(from, local, edit->from));
        editor.setPosition(documentPosition(from, local, edit->from + edit->removed),
                           QTextCursor::KeepAnchor);
        editor.beginEditBlock();
        editor.removeSelectedText();
        LineBreakBridge::insert(editor, edit->inserted);
        editor.endEditBlock();
    }
    // The offsets in `after` refer to the edited text, so they are mapped through the edited
    // slice, not `local`.
    const QString edited = applied(local, *edit);
    cursor.setPosition(documentPosition(from, edited, edit->after.anchor));
    cursor.setPosition(documentPosition(from, edited, edit->after.position), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
    updateBracketMatching();
}

void KelvoTextView::updateBracketMatching() {
    // With a selection, its start stands in for the caret.
    const int caret = textCursor().selectionStart();
    // Only a bracket just before the caret starts a search.
    const QChar before = caret > 0 ? document()->characterAt(caret - 1) : QChar();
    if (before != u'(' && before != u')' && before != u'[' && before != u']' && before != u'{' &&
        before != u'}') {
        setMatchingBracket(std::nullopt);
        return;
    }
    // The search starts at the bracket, one before the caret, and adds the characters it walks to
    // the running count.
    const int match = matchInDocument(*document(), caret - 1, m_bracketCharactersScanned);
    setMatchingBracket(match >= 0 ? std::optional<int>(match) : std::nullopt);
}

void KelvoTextView::setMatchingBracket(std::optional<int> position) {
    // An unchanged mark skips the repaint request and the signal.
    if (m_matchingBracket == position)
        return;
    m_matchingBracket = position;
    // The mark is a one-character range in its own painted layer, and an empty list removes it.
    PaintedRangeLayers::set(*this, PaintedRangeLayers::Layer::matchingBracket,
                            position ? QList<PaintedRange>{{*position, 1}} : QList<PaintedRange>{},
                            matchingBracketColor());
    emit matchingBracketChanged();
}

void KelvoTextView::focusInEvent(QFocusEvent* event) {
    Console::print(QStringLiteral("🎯 becomeFirstResponder called"));
    EditorTextView::focusInEvent(event);
    Console::print(QStringLiteral("   result: true"));
}

void KelvoTextView::focusOutEvent(QFocusEvent* event) {
    Console::print(QStringLiteral("🎯 resignFirstResponder called"));
    EditorTextView::focusOutEvent(event);
}

void KelvoTextView::mousePressEvent(QMouseEvent* event) {
    // The press is logged in window coordinates.
    const QPointF at = mapTo(window(), event->position().toPoint());
    Console::print(
        QStringLiteral("🖱️ mouseDown at (%1, %2)").arg(at.x(), 0, 'f', 1).arg(at.y(), 0, 'f', 1));
    setFocus(Qt::MouseFocusReason);
    // A left click takes the extra cursors away before the base view places the caret.
    if (event->button() == Qt::LeftButton)
        dismissExtraCursors();
    EditorTextView::mousePressEvent(event);
}

void KelvoTextView::showEvent(QShowEvent* event) {
    EditorTextView::showEvent(event);
    // Only the first show is announced.
    if (m_announcedWindow)
        return;
    m_announcedWindow = true;
    Console::print(QStringLiteral("📍 viewDidMoveToWindow - window: true"));
    // Focus is asked for after 500 ms, and only if the view is still visible then; the log line
    // prints either way.
    QTimer::singleShot(500, this, [this] {
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
        Console::print(QStringLiteral("📍 Requested first responder"));
    });
}
