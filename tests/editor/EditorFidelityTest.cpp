#include "Core/Editor/LineBreakBridge.h"
#include "EditorFixtures.h"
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

INSTANTIATE_TEST_SUITE_P(Fixtures, EditorFidelity, editorfixtures::names(), editorfixtures::testName);

// A break typed or pasted takes the break of the line it lands in (on a last line without
// one, the text's first break; LF in a text without any), so the saved bytes keep one kind
// per line. Cases: the text (or a fixture), the caret (block, column), what is done, the
// saved bytes.
struct BreakCase {
    const char* name;
    QString text; // "@name": the fixture of that name
    int block;
    int column;
    const char* paste; // nullptr: Return is typed
    QString expected;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class TypedBreaks : public EditorViewTest, public testing::WithParamInterface<BreakCase> {};

TEST_P(TypedBreaks, takeTheBreakOfTheLineTheyLandIn) {
    const BreakCase& c = GetParam();
    const QString original =
        c.text.startsWith(u'@') ? QString::fromUtf8(fixtureBytes(qPrintable(c.text.mid(1)))) : c.text;
    ASSERT_FALSE(c.text.startsWith(u'@') && original.isEmpty());
    const auto document = makeDocument(original, Language::plainText);
    show(document);
    QTextCursor cursor(textDocument().findBlockByNumber(c.block));
    cursor.setPosition(cursor.position() + c.column);
    textView().setTextCursor(cursor);
    if (c.paste) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.paste));
        QTest::keyClick(&textView(), Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClick(&textView(), Qt::Key_Return, c.modifiers);
    }
    EXPECT_EQ(saved(document), c.expected.toUtf8());
    textView().undo(); // one step
    EXPECT_EQ(saved(document), original.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedBreaks,
    testing::Values(
        BreakCase{"crlfFixture_returnAtLineEnd", "@crlf.swift", 0, 17, nullptr,
                  "import Foundation\r\n\r\n\r\nfunc greet() {\r\n    print(\"hi\")\r\n}\r\n"},
        BreakCase{"crlfFixture_shiftReturnInsideALine", "@crlf.swift", 3, 4, nullptr,
                  "import Foundation\r\n\r\nfunc greet() {\r\n    \r\nprint(\"hi\")\r\n}\r\n",
                  Qt::ShiftModifier},
        BreakCase{"crlfFixture_pastedLineFeedLines", "@crlf.swift", 2, 0, "a\nb\n",
                  "import Foundation\r\n\r\na\r\nb\r\nfunc greet() {\r\n    print(\"hi\")\r\n}\r\n"},
        BreakCase{"loneCrFixture_returnMidLine", "@lone-cr.txt", 0, 5, nullptr,
                  "first\r line\rsecond line\rthird\r"},
        BreakCase{"loneCrFixture_pastedMixedBreaks", "@lone-cr.txt", 1, 0, "x\r\ny\nz",
                  "first line\rx\ry\rzsecond line\rthird\r"},
        BreakCase{"mixedFixture_returnOnTheLfLine", "@mixed.txt", 0, 2, nullptr, "lf\n\ncrlf\r\ncr\rend"},
        BreakCase{"mixedFixture_returnOnTheCrLfLine", "@mixed.txt", 1, 4, nullptr, "lf\ncrlf\r\n\r\ncr\rend"},
        BreakCase{"mixedFixture_returnOnTheCrLine", "@mixed.txt", 2, 2, nullptr, "lf\ncrlf\r\ncr\r\rend"},
        BreakCase{"mixedFixture_lastLineTakesTheFirstBreak", "@mixed.txt", 3, 3, nullptr,
                  "lf\ncrlf\r\ncr\rend\n"},
        BreakCase{"mixedFixture_pasteIntoTheCrLine", "@mixed.txt", 2, 1, "1\n2\r\n3",
                  "lf\ncrlf\r\nc1\r2\r3r\rend"},
        BreakCase{"crlfLastLineWithoutBreak", "a\r\nb", 1, 1, nullptr, "a\r\nb\r\n"},
        BreakCase{"emptyText_lineFeed", "", 0, 0, nullptr, "\n"},
        BreakCase{"emptyText_pasteKeepsLineFeeds", "", 0, 0, "p\r\nq", "p\nq"},
        BreakCase{"afterALoneCr_neverALineFeed", "{\rx\n}\n", 1, 0, nullptr, "{\r\rx\n}\n"},
        BreakCase{"unicodeSeparatorsArePastedAsTheyAre", "a\r\nb", 1, 0, "1\u20282\n3",
                  "a\r\n1\u20282\r\n3b"}),
    [](const testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

TEST_F(EditorViewTest, copyGivesTheExactText) {
    const auto document = makeDocument("x\u00a0y\r\nz");
    show(document);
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

namespace {

TEST_F(EditorViewTest, foldLinesAreTheShownLinesAfterALineBreakTypedAfterALoneCR) {
    const auto document = makeDocument("{\rx\n}\r");
    show(document);
    textView().setTextCursor(QTextCursor(textDocument().findBlockByNumber(1)));
    QTest::keyClick(&textView(), Qt::Key_Return);
    EXPECT_EQ(document->content(), "{\r\rx\n}\r"); // a line feed there would read as CR LF
    waitForDeferredPass();
    const auto regions = container().codeFoldingManager()->foldableRegions();
    ASSERT_EQ(regions.size(), 1);
    EXPECT_EQ(regions[0].startLine, 1);
    EXPECT_EQ(regions[0].endLine, 4);
}

} // namespace

namespace {

// Removing the text between a lone CR and a line break never joins the two into one CR LF
// break, by any key or command, and Undo and Redo give back the exact bytes. "[...]" marks
// the selection in the user's text, "|" the caret.
struct RemovalCase {
    const char* name;
    QString marked;
    QKeySequence keys;
    QString expected;
    const char* thenType = nullptr; // typed after the removal (into the emptied line)
    QString expectedAfterTyping = {};
};

class RemovedBetweenBreaks : public EditorViewTest, public testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovedBetweenBreaks, neverJoinsALoneCrAndALineFeed) {
    const RemovalCase& c = GetParam();
    const markup::State state = markup::parse(c.marked);
    const auto document = makeDocument(state.text, Language::plainText);
    show(document);
    // Document positions count a CR LF as one separator.
    const auto documentPosition = [&](int at) { return at - int(state.text.left(at).count(u"\r\n")); };
    QTextCursor cursor(&textDocument());
    cursor.setPosition(documentPosition(state.anchor));
    cursor.setPosition(documentPosition(state.position), QTextCursor::KeepAnchor);
    textView().setTextCursor(cursor);
    QTest::keySequence(&textView(), c.keys);
    EXPECT_EQ(saved(document), c.expected.toUtf8());
    textView().undo();
    EXPECT_EQ(saved(document), state.text.toUtf8());
    textView().redo();
    EXPECT_EQ(saved(document), c.expected.toUtf8());
    if (c.thenType) {
        QTest::keyClicks(&textView(), c.thenType);
        EXPECT_EQ(saved(document), c.expectedAfterTyping.toUtf8());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemovedBetweenBreaks,
    testing::Values(
        RemovalCase{"delete", "a\r[X]\nb", QKeySequence(Qt::Key_Delete), "a\r\rb", "Y", "a\rY\nb"},
        RemovalCase{"backspace", "a\r[X]\nb", QKeySequence(Qt::Key_Backspace), "a\r\rb"},
        RemovalCase{"backspaceOneCharacter", "a\rX|\nb", QKeySequence(Qt::Key_Backspace), "a\r\rb"},
        RemovalCase{"deleteOneCharacter", "a\r|X\nb", QKeySequence(Qt::Key_Delete), "a\r\rb"},
        RemovalCase{"cut", "a\r[XY]\nb", QKeySequence(Qt::ControlModifier | Qt::Key_X), "a\r\rb"},
        RemovalCase{"wordBackward", "a\rword|\nb", QKeySequence(Qt::ControlModifier | Qt::Key_Backspace),
                    "a\r\rb"},
        RemovalCase{"acrossLines", "a\r[X\nY]\nb", QKeySequence(Qt::Key_Delete), "a\r\rb"},
        // Every line feed of the empty lines that follow would join the CR written before it.
        RemovalCase{"emptyLinesAfter", "a\r[X]\n\n\nb", QKeySequence(Qt::Key_Delete), "a\r\r\r\rb", "Z",
                    "a\rZ\n\n\nb"},
        RemovalCase{"crLfAfterStays", "a\r[X]\r\nb", QKeySequence(Qt::Key_Delete), "a\r\r\nb"},
        RemovalCase{"crLfBeforeStays", "a\r\n[X]\nb", QKeySequence(Qt::Key_Delete), "a\r\n\nb"},
        RemovalCase{"theCrRemovedToo", "a[\rX]\nb", QKeySequence(Qt::Key_Delete), "a\nb"},
        RemovalCase{"typingOverTheSelection", "a\r[X]\nb", QKeySequence(Qt::Key_Q), "a\rq\nb"},
        RemovalCase{"crFileKeepsItsBreaks", "one\r[two]\rthree\r", QKeySequence(Qt::Key_Delete),
                    "one\r\rthree\r"}),
    [](const testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

} // namespace
