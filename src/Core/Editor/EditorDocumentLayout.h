#pragma once

#include <QPlainTextDocumentLayout>

// The plain-text layout, told only about the text a change left behind. QTextDocument
// reports a colour change of one line as that line removed and added again; the plain
// layout adds both lengths and so takes the next lines for changed too, and repaints the
// whole view for it. Counting the new text alone keeps a keystroke's repaint to its line.
class EditorDocumentLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit EditorDocumentLayout(QTextDocument* document) : QPlainTextDocumentLayout(document) {}

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};
