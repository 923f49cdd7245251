// A document that takes its file's new text from disk keeps its caret and view.
#include "EditorTestSupport.h"

#include <QScrollBar>

namespace {

QString numberedLines(int count, const QString& prefix) {
    QString text;
    for (int i = 1; i <= count; ++i)
        text += prefix + QString::number(i) + "\n";
    return text;
}

TEST_F(EditorViewTest, aReloadedTextKeepsTheCaretOnItsLineAndTheViewWhereItWas) {
    const auto document = makeDocument(numberedLines(300, "line "), Language::plainText);
    show(document);
    QTextCursor cursor(textDocument().findBlockByNumber(150));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    textView().setTextCursor(cursor);
    textView().verticalScrollBar()->setValue(140);
    settle();

    // The file changed: every line a little longer, so offsets all moved.
    document->reload(numberedLines(300, "changed line "));
    settle();
    EXPECT_EQ(textDocument().toPlainText(), numberedLines(300, "changed line "));
    EXPECT_FALSE(document->isModified());
    EXPECT_EQ(textView().textCursor().blockNumber(), 150);
    EXPECT_EQ(textView().textCursor().positionInBlock(), 3);
    EXPECT_EQ(textView().verticalScrollBar()->value(), 140);

    // A shorter text puts the caret as near as it can: the end of the last line there is.
    textView().setTextCursor(QTextCursor(textDocument().findBlockByNumber(299)));
    document->reload("one\ntwo");
    settle();
    EXPECT_EQ(textView().textCursor().blockNumber(), 1);
    EXPECT_EQ(textView().textCursor().positionInBlock(), 0);
}

} // namespace
