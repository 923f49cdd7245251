#pragma once

#include <QPlainTextEdit>

// The commit message field: plain text, Return inserts a line break, and the field grows
// with its text from 2 to 4 lines, then scrolls.
class CommitMessageEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int minLines = 2;
    static constexpr int maxLines = 4;

    explicit CommitMessageEdit(QWidget* parent = nullptr);

    // The lines the field currently shows (2 to 4).
    int shownLines() const { return m_shownLines; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
    int m_shownLines = minLines;
};
