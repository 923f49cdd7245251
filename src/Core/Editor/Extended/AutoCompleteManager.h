#pragma once

#include "CompletionItem.h"
#include "Models/Language.h"

#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <memory>

class QKeyEvent;
class QWidget;

// Offers keywords and snippets for the word before the caret of one text view, in a
// pop-up that never takes the keyboard; the text view feeds it keys.
class AutoCompleteManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
public:
    explicit AutoCompleteManager(QPlainTextEdit* textView = nullptr, QObject* parent = nullptr);
    ~AutoCompleteManager() override;

    QPlainTextEdit* textView() const { return m_textView; }
    void setTextView(QPlainTextEdit* textView);

    bool isVisible() const { return m_isVisible; }
    const QList<CompletionItem>& suggestions() const { return m_suggestions; }
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);

    // Recomputes the word before the caret and shows, updates or hides the pop-up.
    void triggerCompletion(Language language);
    // While the pop-up shows, Return, Tab, Backtab, Escape, Up and Down go to it (true),
    // whatever modifiers are held.
    bool handleKeyEvent(const QKeyEvent* event);
    void hideCompletion();
    void selectNext();
    void selectPrevious();
    void confirmSelection();

    // The pop-up's window once made (for tests and the view); none before the first show.
    QWidget* completionWindow() const { return m_window.get(); }
    // The word and its document range recorded by the last trigger.
    const QString& currentWord() const { return m_currentWord; }
    int wordStart() const { return m_wordStart; }

signals:
    void isVisibleChanged(bool visible);
    void suggestionsChanged();
    void selectedIndexChanged(int index);

private:
    void setVisible(bool visible);
    void showCompletion();
    void insertCompletion(const CompletionItem& item);

    QPointer<QPlainTextEdit> m_textView;
    bool m_isVisible = false;
    QList<CompletionItem> m_suggestions;
    int m_selectedIndex = 0;
    std::unique_ptr<QWidget> m_window;
    QString m_currentWord;
    int m_wordStart = 0; // document position; the word runs to m_wordStart + its length
};
