#pragma once

#include "Core/Editor/LineBreakBridge.h"
#include "Core/Find/FindMatcher.h"
#include "Core/Find/PositionMap.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class EditorTextView;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The text view's find bar, shown above its text: a field to find, Previous and Next, a
// switch for matching case, a field to replace with, Replace and Replace All, and Done.
// Matches are sought literally in the user's text (every line with its own break) by the
// project's find matcher; each replacement, and Replace All as a whole, is one undo step.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(EditorTextView* view, QWidget* parent = nullptr);

    // Shows the bar with the selection (when it is one line) as what to find, and puts the
    // keyboard in the find field with its text selected.
    void open();
    // Hides the bar and gives the keyboard back to the text view.
    void close();

    // Select the next match after the selection (the previous one before it), wrapping
    // round the end of the text. False when there is none.
    bool findNext();
    bool findPrevious();
    // Replaces the selection when it is a match, then selects the next match. False when
    // nothing was replaced.
    bool replaceCurrent();
    // Replaces every match in one undo step; answers how many.
    int replaceAll();

    QLineEdit* findField() const { return m_findField; }
    QLineEdit* replaceField() const { return m_replaceField; }
    QToolButton* caseButton() const { return m_caseButton; }
    QPushButton* previousButton() const { return m_previousButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    QPushButton* replaceButton() const { return m_replaceButton; }
    QPushButton* replaceAllButton() const { return m_replaceAllButton; }
    QPushButton* doneButton() const { return m_doneButton; }
    // "Not found", "1 match", "12 matches", "3 replaced", or empty.
    QString statusText() const;

signals:
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Searched {
        QString text;
        Find::PositionMap positions;
    };
    const Searched& searched();
    Find::Matcher matcher() const;
    // The match at the document range [from, to), if there is one exactly there.
    bool isMatch(int from, int to);
    void select(const Find::TextMatch& match);
    void searchAsTyped();
    void showCount();

    QPointer<EditorTextView> m_view;
    std::optional<Searched> m_searched; // dropped on every change of the text
    QLineEdit* m_findField;
    QLineEdit* m_replaceField;
    QToolButton* m_caseButton;
    QPushButton* m_previousButton;
    QPushButton* m_nextButton;
    QPushButton* m_replaceButton;
    QPushButton* m_replaceAllButton;
    QPushButton* m_doneButton;
    QLabel* m_status;
};
