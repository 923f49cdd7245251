#include "Core/Editor/TextMirror.h"
#include "Core/Editor/LineBreakBridge.h"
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

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureFidelity,
                         testing::Values("crlf.swift", "lone-cr.txt", "nbsp-ls.txt", "mixed.txt"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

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

// Random edits through every path QTextDocument offers; the patched text must always
// equal the text read back from the whole document, and undoing everything restores it.
TEST(TextMirror, randomEditsMatchAFullReread) {
    QRandomGenerator random(20240611);
    const QStringList pieces = {"a",      "bc",     "\r\n",   "\r", "\n",     "\u2028",
                                "\u00a0", "\u2029", "x\r\ny", "\f", "\u0085", "\U0001F600"};
    auto randomText = [&] {
        QString s;
        const int n = random.bounded(1, 6);
        for (int i = 0; i < n; ++i)
            s += pieces[random.bounded(int(pieces.size()))];
        return s;
    };
    MirroredDocument m;
    const QString original = "start\r\nmiddle\rline\u2028more\nend";
    m.mirror.load(original);
    for (int step = 0; step < 400; ++step) {
        const int length = m.document.characterCount() - 1;
        QTextCursor cursor(&m.document);
        const int a = random.bounded(length + 1);
        const int b = random.bounded(length + 1);
        switch (random.bounded(7)) {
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
            m.document.undo();
            break;
        case 5:
            m.document.redo();
            break;
        default:
            cursor.setPosition(a);
            cursor.setPosition(b, QTextCursor::KeepAnchor);
            LineBreakBridge::insert(cursor, randomText());
            break;
        }
        ASSERT_EQ(m.mirror.text(), LineBreakBridge::text(m.document)) << "step " << step;
    }
    while (m.document.isUndoAvailable())
        m.document.undo();
    EXPECT_EQ(m.mirror.text(), original);
}

} // namespace
