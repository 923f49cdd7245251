#include "AutoCompleteManager.h"

#include "AutoCompleteView.h"
#include "CompletionTables.h"
#include "Core/Editor/LineBreakBridge.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

AutoCompleteManager::AutoCompleteManager(QPlainTextEdit* textView, QObject* parent)
    : QObject(parent), m_textView(textView) {}

AutoCompleteManager::~AutoCompleteManager() = default;

void AutoCompleteManager::setTextView(QPlainTextEdit* textView) {
    m_textView = textView;
}

void AutoCompleteManager::setVisible(bool visible) {
    if (m_isVisible == visible)
        return;
    m_isVisible = visible;
    emit isVisibleChanged(visible);
}

void AutoCompleteManager::setSelectedIndex(int index) {
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    emit selectedIndexChanged(index);
}

void AutoCompleteManager::triggerCompletion(Language language) {
    if (!m_textView)
        return;
    const QTextCursor cursor = m_textView->textCursor();
    const QTextBlock block = cursor.block();
    const int caret = cursor.position() - block.position();
    // A word can never cross a line, so only the caret's line is read; and a word longer
    // than every entry matches nothing, so the walk stops there.
    const QString line = block.text();
    const int start = CompletionTables::wordStart(line, caret, CompletionTables::longestEntry() + 1);
    if (start < 0) {
        m_currentWord.clear();
        m_wordStart = cursor.position();
        hideCompletion();
        return;
    }
    m_currentWord = line.mid(start, caret - start);
    m_wordStart = block.position() + start;
    if (m_currentWord.isEmpty()) {
        hideCompletion();
        return;
    }
    QList<CompletionItem> found = CompletionTables::suggestions(m_currentWord, language);
    if (found.isEmpty()) {
        m_suggestions.clear();
        emit suggestionsChanged();
        hideCompletion();
        return;
    }
    // The same list again (a letter typed before the same word) keeps its rows: building
    // them anew on every keystroke costs more than the rest of the keystroke.
    const auto same = [](const CompletionItem& a, const CompletionItem& b) {
        return a.text == b.text && a.type == b.type && a.detail == b.detail && a.insertText == b.insertText;
    };
    if (!std::equal(found.cbegin(), found.cend(), m_suggestions.cbegin(), m_suggestions.cend(), same)) {
        m_suggestions = std::move(found);
        emit suggestionsChanged();
    }
    setSelectedIndex(0);
    showCompletion();
}

void AutoCompleteManager::showCompletion() {
    if (!m_textView)
        return;
    setVisible(true);
    if (!m_window)
        m_window = AutoCompleteView::makeWindow(this);
    // Left-aligned under the word: where the bottom of the word's line is on screen.
    QTextCursor wordCursor = m_textView->textCursor();
    wordCursor.setPosition(std::min(m_wordStart, m_textView->document()->characterCount() - 1));
    const QRect wordRect = m_textView->cursorRect(wordCursor);
    const QPoint origin = m_textView->viewport()->mapToGlobal(wordRect.bottomLeft());
    AutoCompleteView::place(*m_window, origin, int(m_suggestions.size()));
    m_window->show();
}

void AutoCompleteManager::hideCompletion() {
    setVisible(false);
    if (m_window)
        m_window->hide();
}

void AutoCompleteManager::selectNext() {
    if (m_selectedIndex < m_suggestions.size() - 1)
        setSelectedIndex(m_selectedIndex + 1);
}

void AutoCompleteManager::selectPrevious() {
    if (m_selectedIndex >= 1)
        setSelectedIndex(m_selectedIndex - 1);
}

void AutoCompleteManager::confirmSelection() {
    if (m_selectedIndex < 0 || m_selectedIndex >= m_suggestions.size())
        return;
    const CompletionItem item = m_suggestions.at(m_selectedIndex);
    insertCompletion(item);
    hideCompletion();
}

void AutoCompleteManager::insertCompletion(const CompletionItem& item) {
    if (!m_textView)
        return;
    // The recorded word is replaced only while it still stands before the caret: after a
    // click or a deletion it may name other text, which must not be overwritten.
    const QTextCursor caret = m_textView->textCursor();
    const int wordEnd = m_wordStart + int(m_currentWord.size());
    if (caret.hasSelection() || caret.position() != wordEnd || m_currentWord.isEmpty())
        return;
    const QTextBlock block = caret.block();
    if (m_wordStart < block.position() ||
        block.text().mid(m_wordStart - block.position(), m_currentWord.size()) != m_currentWord)
        return;
    const int start = CompletionTables::wordStart(block.text(), wordEnd - block.position(),
                                                  CompletionTables::longestEntry() + 1);
    if (start != m_wordStart - block.position())
        return;
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(m_wordStart);
    cursor.setPosition(wordEnd, QTextCursor::KeepAnchor);
    const QString text = CompletionTables::expandSnippet(item.insertText.value_or(item.text));
    // One edit, so one undo step; the snippet's line feeds take the line's break.
    cursor.beginEditBlock();
    LineBreakBridge::insertTyped(cursor, text);
    cursor.endEditBlock();
    m_textView->setTextCursor(cursor);
}

bool AutoCompleteManager::handleKeyEvent(const QKeyEvent* event) {
    // The pop-up's keys are its own whatever modifiers are held: Ctrl+Alt+Down with the list
    // open moves in the list instead of adding a cursor behind it.
    if (!m_isVisible || !event)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        confirmSelection();
        return true;
    case Qt::Key_Escape:
        hideCompletion();
        return true;
    case Qt::Key_Down:
        selectNext();
        return true;
    case Qt::Key_Up:
        selectPrevious();
        return true;
    default:
        return false;
    }
}
