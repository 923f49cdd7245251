#include "Core/Editor/LineBreakBridge.h"
#include "EditorMarkup.h"
#include "EditorTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

QByteArray fixtureBytes(const char* name) {
    return kelvotest::readFile(QStringLiteral(KELVO_TEST_DATA_DIR "/editor/") + name);
}

// What saving writes: the document's content as UTF-8.
QByteArray saved(const DocumentPtr& document) {
    return document->content().toUtf8();
}

class EditorFidelity : public EditorViewTest, public testing::WithParamInterface<const char*> {};

TEST_P(EditorFidelity, typingOneCharacterChangesOnlyThatCharacter) {
    const QByteArray original = fixtureBytes(GetParam());
    ASSERT_FALSE(original.isEmpty());
    const auto document = makeDocument(QString::fromUtf8(original), Language::swift);
    show(document);
    // Type at the start of the second line, the place whose format comes from a break.
    QTextCursor cursor(textDocument().findBlockByNumber(1));
    textView().setTextCursor(cursor);
    QTest::keyClicks(&textView(), "x");
    QByteArray expected = original;
    const QString text = QString::fromUtf8(original);
    const qsizetype lineTwo = [&] {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (const int n = LineBreakBridge::breakAt(text, i))
                return i + n;
        }
        return text.size();
    }();
    expected.insert(text.left(lineTwo).toUtf8().size(), 'x');
    EXPECT_EQ(saved(document), expected);
    textView().undo();
    EXPECT_EQ(saved(document), original);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EditorFidelity,
                         testing::Values("crlf.swift", "lone-cr.txt", "nbsp-ls.txt", "mixed.txt"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(EditorViewTest, returnStartsALineWithALineFeedAndLeavesOtherBreaksAlone) {
    const auto document = makeDocument("a\r\n\r\nb\r\n");
    show(document);
    // On an empty line the view would otherwise copy that line's CR LF.
    textView().setTextCursor(QTextCursor(textDocument().findBlockByNumber(1)));
    QTest::keyClick(&textView(), Qt::Key_Return);
    QTest::keyClick(&textView(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(document->content(), "a\r\n\n\n\r\nb\r\n");
}

TEST_F(EditorViewTest, pasteKeepsThePastedBreaksAndCopyGivesTheExactText) {
    const auto document = makeDocument("x\u00a0y\r\nz");
    show(document);
    QGuiApplication::clipboard()->setText("1\r\n2\r3");
    markup::place(textView(), "|x");
    textView().paste();
    EXPECT_EQ(document->content(), "1\r\n2\r3x\u00a0y\r\nz");
    textView().undo(); // one step
    EXPECT_EQ(document->content(), "x\u00a0y\r\nz");

    textView().selectAll();
    textView().copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "x\u00a0y\r\nz");
}

TEST_F(EditorViewTest, aPassOverTakenByAnEditIsDroppedAndTheNextOneApplies) {
    const auto document = makeDocument("x = 1\ny = 2\n*/\n");
    show(document);
    markup::place(textView(), "|x = 1\n");
    QTest::keyClicks(&textView(), "/");
    container().startDeferredPassNow();
    QTest::keyClicks(&textView(), "*"); // before the first pass's colours arrive
    EXPECT_TRUE(container().isDeferredPassPending());
    waitForDeferredPass();
    EXPECT_EQ(colourAt(8), themeColour(&EditorTheme::commentColor)); // "y", inside the comment now
    EXPECT_EQ(document->content(), "/*x = 1\ny = 2\n*/\n");
}

} // namespace
