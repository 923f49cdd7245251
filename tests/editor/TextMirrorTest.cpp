#include "Core/Editor/TextMirror.h"
#include "Core/Editor/LineBreakBridge.h"
#include "EditorFixtures.h"
#include "TestEnvironment.h"

#include <QPlainTextDocumentLayout>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

QString fixture(const char* name) {
    const QByteArray bytes = kelvotest::readFile(QStringLiteral(KELVO_TEST_DATA_DIR "/editor/") + name);
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return QString::fromUtf8(bytes);
}

struct MirroredDocument {
    MirroredDocument() { document.setDocumentLayout(new QPlainTextDocumentLayout(&document)); }
    QTextDocument document;
    TextMirror mirror{&document};
};

class FixtureFidelity : public testing::TestWithParam<const char*> {};

TEST_P(FixtureFidelity, loadingAndTypingKeepEveryOtherByte) {
    const QString original = fixture(GetParam());
    MirroredDocument m;
    m.mirror.load(original);
    EXPECT_EQ(m.mirror.text().toUtf8(), original.toUtf8());
    EXPECT_EQ(LineBreakBridge::text(m.document).toUtf8(), original.toUtf8());

    // Type one character at the start of every line in turn, and at the very end.
    for (QTextBlock block = m.document.firstBlock(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        const qsizetype at = m.mirror.textPosition(cursor.position());
        cursor.insertText("x");
        QString expected = original;
        expected.insert(at, u'x');
        EXPECT_EQ(m.mirror.text().toUtf8(), expected.toUtf8()) << "line " << block.blockNumber() + 1;
        EXPECT_EQ(LineBreakBridge::text(m.document).toUtf8(), expected.toUtf8());
        m.document.undo();
        EXPECT_EQ(m.mirror.text().toUtf8(), original.toUtf8());
    }
    QTextCursor end(&m.document);
    end.movePosition(QTextCursor::End);
    end.insertText("x");
    EXPECT_EQ(m.mirror.text().toUtf8(), (original + "x").toUtf8());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureFidelity, editorfixtures::names(), editorfixtures::testName);

// A text loaded a part at a time: the document ends up as a load in one go leaves it, and
// the mirror speaks of the whole text all along.
class LoadInParts : public testing::TestWithParam<const char*> {};

TEST_P(LoadInParts, endsAsALoadInOneGoAndShowsTheWholeTextMeanwhile) {
    const QString fixtureText = fixture(GetParam());
    // The fixture, a line long enough to be laid out in pieces, and no break at the end.
    const QString original = fixtureText + fixtureText + QString(LineBreakBridge::longLineLength + 5, u'q') +
                             "\r\n" + fixtureText + "end";
    MirroredDocument whole;
    whole.mirror.setSplitsLongLines(true);
    whole.mirror.load(original);
    for (const qsizetype part : {1, 7, 250}) {
        SCOPED_TRACE(part);
        MirroredDocument m;
        m.mirror.setSplitsLongLines(true);
        m.mirror.load(original, part);
        ASSERT_TRUE(m.mirror.isLoading());
        EXPECT_LT(m.document.blockCount(), whole.document.blockCount());
        int steps = 0;
        do {
            EXPECT_EQ(m.mirror.text(), original);
            EXPECT_EQ(m.mirror.lineCount(), whole.mirror.lineCount());
            EXPECT_FALSE(m.document.isUndoAvailable());
            ++steps;
        } while (!m.mirror.loadMore(part));
        if (part == 1) // a line a part
            EXPECT_GT(steps, 4);
        EXPECT_FALSE(m.mirror.isLoading());
        EXPECT_EQ(LineBreakBridge::text(m.document).toUtf8(), original.toUtf8());
        EXPECT_EQ(m.document.toRawText(), whole.document.toRawText());
        EXPECT_EQ(m.mirror.breakKinds(), whole.mirror.breakKinds());
        EXPECT_EQ(m.mirror.pieceBreakPositions(), whole.mirror.pieceBreakPositions());

        // Undo works again once all is in, and steps back to the whole text.
        QTextCursor cursor(&m.document);
        cursor.insertText("x");
        EXPECT_EQ(m.mirror.text(), "x" + original);
        m.document.undo();
        EXPECT_EQ(m.mirror.text(), original);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LoadInParts, editorfixtures::names(), editorfixtures::testName);

TEST(TextMirror, anEditWhileLoadingKeepsTheRestOfTheText) {
    const QString original = "one\r\ntwo\nthree\rfour\nfive\n";
    MirroredDocument m;
    m.mirror.load(original, 4);
    ASSERT_TRUE(m.mirror.isLoading());
    QTextCursor cursor(&m.document);
    cursor.insertText("zero ");
    EXPECT_EQ(m.mirror.text(), "zero " + original);
    // Typed at the end of what is in, it joins the first line still to come.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("+");
    EXPECT_EQ(m.mirror.text(), "zero one\r\n+two\nthree\rfour\nfive\n");
    m.mirror.finishLoading();
    EXPECT_EQ(LineBreakBridge::text(m.document), "zero one\r\n+two\nthree\rfour\nfive\n");
    EXPECT_EQ(m.mirror.lineCount(), 6);
}

TEST(TextMirror, replacingWhileLoadingUndoesToTheWholeText) {
    const QString original = "alpha\nbeta\ngamma\ndelta\n";
    MirroredDocument m;
    m.mirror.load(original, 3);
    ASSERT_TRUE(m.mirror.isLoading());
    m.mirror.replaceAll("new\n");
    EXPECT_FALSE(m.mirror.isLoading());
    EXPECT_EQ(m.mirror.text(), "new\n");
    m.document.undo();
    EXPECT_EQ(m.mirror.text(), original);
    EXPECT_EQ(LineBreakBridge::text(m.document), original);

    // A new load drops what was still to come of the last.
    m.mirror.load(original, 3);
    m.mirror.load("short");
    EXPECT_FALSE(m.mirror.isLoading());
    EXPECT_EQ(LineBreakBridge::text(m.document), "short");
}

TEST(TextMirror, breaksSurviveJoiningSplittingAndUndo) {
    MirroredDocument m;
    const QString original = "a\r\nb\rc\u2028d\ne";
    m.mirror.load(original);
    QTextCursor cursor(&m.document);
    cursor.setPosition(1);
    cursor.deleteChar(); // joins "a" and "b": the CR LF goes
    EXPECT_EQ(m.mirror.text(), "ab\rc\u2028d\ne");
    cursor.insertBlock(); // a new break typed where the old one was
    EXPECT_EQ(m.mirror.text(), "a\nb\rc\u2028d\ne");
    m.document.undo();
    m.document.undo();
    EXPECT_EQ(m.mirror.text(), original);
    m.document.redo();
    EXPECT_EQ(m.mirror.text(), "ab\rc\u2028d\ne");

    // Selecting everything and deleting it, then undoing, brings back every break.
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    EXPECT_EQ(m.mirror.text(), "");
    m.document.undo();
    EXPECT_EQ(m.mirror.text(), "ab\rc\u2028d\ne");
}

TEST(TextMirror, copiedRangesKeepTheirBreaksAndNoBreakSpaces) {
    MirroredDocument m;
    m.mirror.load("x\u00a0y\r\nz\rw");
    EXPECT_EQ(m.document.toPlainText(), "x y\nz\nw"); // what the plain export would lose
    EXPECT_EQ(LineBreakBridge::text(m.document, 1, 6), "\u00a0y\r\nz\r");
}

TEST(TextMirror, replacingTheWholeTextIsOneUndoableEdit) {
    MirroredDocument m;
    m.mirror.load("one\r\ntwo");
    EXPECT_FALSE(m.document.isUndoAvailable());
    int edits = 0;
    QObject::connect(&m.mirror, &TextMirror::edited, [&edits] { ++edits; });
    m.mirror.replaceAll("three\rfour\u2029");
    EXPECT_EQ(m.mirror.text(), "three\rfour\u2029");
    EXPECT_EQ(edits, 1);
    m.document.undo();
    EXPECT_EQ(m.mirror.text(), "one\r\ntwo");
}

TEST(TextMirror, formatChangesAreNotEdits) {
    MirroredDocument m;
    m.mirror.load("abc\r\ndef");
    int edits = 0;
    QObject::connect(&m.mirror, &TextMirror::edited, [&edits] { ++edits; });
    m.document.markContentsDirty(0, m.document.characterCount() - 1);
    QTextCursor cursor(&m.document);
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(m.mirror.text(), "abc\r\ndef");
}

// One random edit through one of the paths QTextDocument offers (undo and redo too).
void randomEdit(QRandomGenerator& random, QTextDocument& document) {
    static const QStringList pieces = {"a",      "bc",     "\r\n",   "\r", "\n",     "\u2028",
                                       "\u00a0", "\u2029", "x\r\ny", "\f", "\u0085", "\U0001F600"};
    auto randomText = [&] {
        QString s;
        const int n = random.bounded(1, 6);
        for (int i = 0; i < n; ++i)
            s += pieces[random.bounded(int(pieces.size()))];
        return s;
    };
    const int length = document.characterCount() - 1;
    QTextCursor cursor(&document);
    const int a = random.bounded(length + 1);
    const int b = random.bounded(length + 1);
    switch (random.bounded(8)) {
    case 0:
        cursor.setPosition(a);
        LineBreakBridge::insert(cursor, randomText());
        break;
    case 1:
        cursor.setPosition(a);
        cursor.setPosition(b, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        break;
    case 2:
        cursor.setPosition(a);
        cursor.insertBlock();
        break;
    case 3:
        cursor.setPosition(a);
        cursor.insertText(randomText()); // Qt's own insertion: its breaks become plain LF
        break;
    case 4:
        document.undo();
        break;
    case 5:
        document.redo();
        break;
    case 6: {
        // Typing a few keys in one place, a backspace among them.
        cursor.setPosition(a);
        for (int key = random.bounded(1, 6); key > 0; --key) {
            if (random.bounded(4) == 0)
                cursor.deletePreviousChar();
            else
                cursor.insertText(QString(QChar(u'a' + random.bounded(26))));
        }
        break;
    }
    default:
        cursor.setPosition(a);
        cursor.setPosition(b, QTextCursor::KeepAnchor);
        LineBreakBridge::insert(cursor, randomText());
        break;
    }
}

// Random edits; the text must always equal the text read back from the whole document, and
// undoing everything restores it.
TEST(TextMirror, randomEditsMatchAFullReread) {
    QRandomGenerator random(20240611);
    MirroredDocument m;
    const QString original = "start\r\nmiddle\rline\u2028more\nend";
    m.mirror.load(original);
    for (int step = 0; step < 400; ++step) {
        randomEdit(random, m.document);
        ASSERT_EQ(m.mirror.text(), LineBreakBridge::text(m.document)) << "step " << step;
        // Every CR LF read back is one break of the document: no lone CR and line feed joined.
        ASSERT_EQ(m.mirror.text().count(u"\r\n"), m.mirror.wideBreakCount()) << "step " << step;
    }
    while (m.document.isUndoAvailable())
        m.document.undo();
    EXPECT_EQ(m.mirror.text(), original);
}

// The text is asked for only now and then, as a colouring pass or a save asks: edits wait as
// splices meanwhile. Snapshots taken along the way keep the text of their moment while the
// edits go on, and the whole text a worker makes of one serves the edits after it.
TEST(TextMirror, editsWaitingAsSplicesMakeTheTextOfEveryMoment) {
    for (const bool pieces : {false, true}) {
        QRandomGenerator random(pieces ? 77 : 20261216);
        MirroredDocument m;
        m.mirror.setSplitsLongLines(pieces);
        // A line long enough to be laid out in pieces, among breaks of every kind.
        const QString original = "start\r\nmiddle\rline\u2028more\n" + QString(12000, u'w') + "\r\nend\r\r\n";
        m.mirror.load(original);
        struct Taken {
            TextSnapshot snapshot;
            QString expected;
        };
        std::vector<Taken> taken;
        for (int step = 0; step < 1500; ++step) {
            randomEdit(random, m.document);
            const QString now = LineBreakBridge::text(m.document);
            switch (random.bounded(12)) {
            case 0:
                ASSERT_EQ(m.mirror.text(), now) << "step " << step;
                ASSERT_EQ(m.mirror.pendingSplices(), 0u);
                break;
            case 1:
            case 2:
                taken.push_back({m.mirror.snapshot(), now});
                ASSERT_EQ(taken.back().snapshot.size(), now.size()) << "step " << step;
                break;
            case 3:
                if (!taken.empty()) {
                    // A worker made the whole text of an earlier snapshot.
                    const Taken& older = taken[size_t(random.bounded(int(taken.size())))];
                    const QString whole = older.snapshot.text();
                    ASSERT_EQ(whole, older.expected) << "step " << step;
                    m.mirror.takeWholeText(older.snapshot, whole);
                }
                break;
            default:
                break;
            }
        }
        for (const Taken& t : taken)
            EXPECT_EQ(t.snapshot.text(), t.expected);
        EXPECT_EQ(m.mirror.snapshot().text(), LineBreakBridge::text(m.document));
        EXPECT_EQ(m.mirror.text(), LineBreakBridge::text(m.document));
        while (m.document.isUndoAvailable())
            m.document.undo();
        EXPECT_EQ(m.mirror.text(), original) << "pieces " << pieces;
    }
}

// Typing into a long text copies nothing of it: the keys wait as one splice.
TEST(TextMirror, typingInOnePlaceCopiesNothingAndMakesOneSplice) {
    MirroredDocument m;
    QString original;
    for (int line = 0; line < 20000; ++line)
        original += QStringLiteral("line %1 of the text\r\n").arg(line);
    m.mirror.load(original);
    const qint64 copied = m.mirror.charactersCopied();
    QTextCursor cursor(&m.document);
    cursor.setPosition(m.document.findBlockByNumber(10000).position() + 4);
    for (const QChar c : QStringLiteral("typed"))
        cursor.insertText(QString(c));
    cursor.deletePreviousChar();
    EXPECT_EQ(m.mirror.pendingSplices(), 1u);
    EXPECT_LT(m.mirror.charactersCopied() - copied, 200);
    const qint64 typed = m.mirror.charactersCopied();
    const TextSnapshot snapshot = m.mirror.snapshot();
    EXPECT_EQ(m.mirror.charactersCopied(), typed); // taking a snapshot copies nothing either
    QString expected = original;
    expected.insert(original.indexOf(QStringLiteral("line 10000")) + 4, QStringLiteral("type"));
    EXPECT_EQ(snapshot.text(), expected);
    EXPECT_EQ(m.mirror.text(), expected);
}

} // namespace
