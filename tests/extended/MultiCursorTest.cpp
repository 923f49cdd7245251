/*
 * Tests a multi-cursor manager bound to an editor text view by loading marked text, where each '^'
 * is a cursor, applying manager commands or plain document edits, and comparing the rendered state
 * or user text. The manager keeps document positions, where a CR LF counts as one, while text()
 * returns the user's text, where it counts as two. The tests cover adding cursors above and below,
 * typing and deleting at every cursor, each line-break kind, undo grouping, cursors following
 * outside edits, the cost of updating cursors, painted extra carets, and a seeded random run
 * checked against a plain string model.
 */
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/Extended/MultiCursorManager.h"
#include "Core/Editor/Extended/SelectionManager.h"
#include "Core/Editor/LineBreakBridge.h"
#include "ExtendedMarkup.h"

#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

const QString caretMark = QString(xmarkup::cursorMark);
// "‸" in the expected states below.
QString m(QString s) {
    // Every '^' becomes the markup's cursor mark, so a literal '^' can never be part of a test's
    // text.
    return s.replace(u'^', xmarkup::cursorMark);
}

// The view is declared first, so it is built before the manager that takes its address and
// destroyed after it.
class MultiCursorTest : public testing::Test {
protected:
    EditorTextView view;
    MultiCursorManager cursors{&view};

    // Replaces both the text and the whole cursor set; the "no cursor, nothing" row relies on this
    // after earlier rows left cursors behind.
    void load(const QString& marked) { xmarkup::load(view, cursors, m(marked)); }
    // With withCaret the view's own text cursor is rendered too, as the '|' in the expected
    // strings.
    QString state(bool withCaret = false) const { return xmarkup::render(view, cursors, withCaret); }
    // The user's text, with each break written in its own kind.
    QString text() const { return LineBreakBridge::text(*view.document()); }
};

// One table row: a name for the failure trace, the starting state, the command to run and the
// expected state.
struct StepCase {
    const char* name;
    QString before;
    std::function<void(MultiCursorManager&)> step;
    QString after;
};

TEST_F(MultiCursorTest, CommandsTable) {
    // Example, "below starts from the last cursor": the cursors sit at column 1 of line one and
    // column 2 of line two, so the new cursor goes to column 2 of line three.
    const std::vector<StepCase> cases = {
        {"below same column", "ab^c\nx", [](auto& c) { c.addCursorBelow(); }, "ab^c\n^x"},
        {"below lands before an emoji, not inside it", "ab^cd\na\U0001F600b",
         [](auto& c) { c.addCursorBelow(); }, "ab^cd\na^\U0001F600b"},
        {"below stops at a CR LF line's end", "abc^\r\nxy\r\nz", [](auto& c) { c.addCursorBelow(); },
         "abc^\r\nxy^\r\nz"},
        {"below starts from the last cursor", "a^bc\nab^c\nabc", [](auto& c) { c.addCursorBelow(); },
         "a^bc\nab^c\nab^c"},
        {"above starts from the first cursor", "abc\na^bc\nab^c", [](auto& c) { c.addCursorAbove(); },
         "a^bc\na^bc\nab^c"},
        {"above on the first line adds nothing", "a^b\ncd", [](auto& c) { c.addCursorAbove(); }, "a^b\ncd"},
        {"below on the last line adds nothing", "ab\nc^d", [](auto& c) { c.addCursorBelow(); }, "ab\nc^d"},
        {"no cursor, nothing", "ab\ncd", [](auto& c) { c.addCursorBelow(); }, "ab\ncd"},
        {"below onto a final empty line adds nothing", "ab^c\n", [](auto& c) { c.addCursorBelow(); },
         "ab^c\n"},
        {"below onto a final empty CR LF line adds nothing", "^ab\r\n", [](auto& c) { c.addCursorBelow(); },
         "^ab\r\n"},
        {"below never takes the very end of a last line", "abc^\nxy", [](auto& c) { c.addCursorBelow(); },
         "abc^\nx^y"},
        {"below onto an empty line before the last one", "ab^\n\nc", [](auto& c) { c.addCursorBelow(); },
         "ab^\n^\nc"},
        {"insert at each cursor", "a^b\r\nc^d", [](auto& c) { c.insertText("-"); }, "a-^b\r\nc-^d"},
        {"a typed break takes its line's", "a^b\nc^d", [](auto& c) { c.insertText("\r\n"); }, "a\n^b\nc\n^d"},
        {"a typed break on a line a separator ends takes the text's", "x\r\na^b\u2028c",
         [](auto& c) { c.insertText("\n"); }, "x\r\na\r\n^b\u2028c"},
        {"a typed break after a lone CR stays apart", "a\r^b\nc", [](auto& c) { c.insertText("\n"); },
         "a\r\r^b\nc"},
        {"delete a CR LF as one break", "ab\r\n^cd", [](auto& c) { c.deleteBackward(); }, "ab^cd"},
        {"emptied lines after a lone CR keep their breaks apart", "a\rx^\nb\ry^\nc",
         [](auto& c) { c.deleteBackward(); }, "a\r^\rb\r^\rc"},
        {"delete a surrogate pair whole", "x\U0001F600^", [](auto& c) { c.deleteBackward(); }, "x^"},
        {"delete at the start does nothing there", "^ab^c", [](auto& c) { c.deleteBackward(); }, "^a^c"},
        {"neighbours that meet merge", "a^b^c", [](auto& c) { c.deleteBackward(); }, "^c"},
        {"occurrences: after each hit", "ab\r\nab", [](auto& c) { c.addCursorsToAllOccurrences("ab"); },
         "ab^\r\nab^"},
        {"occurrences of a CR LF", "a\r\nb\nc\r\n", [](auto& c) { c.addCursorsToAllOccurrences("\r\n"); },
         "a\r\n^b\nc\r\n^"},
        {"line ends", "ab\r\ncd\nef", [](auto& c) { c.addCursorsToLineEnds(1, 4); }, "ab^\r\ncd^\nef"},
        {"line ends clamp a huge range", "ab\ncd", [](auto& c) { c.addCursorsToLineEnds(-1, INT_MAX); },
         "ab^\ncd^"},
        {"remove one", "a^b^c", [](auto& c) { c.removeCursor(1); }, "ab^c"},
    };
    for (const auto& testCase : cases) {
        // Names the failing row, because every row shares one EXPECT line.
        SCOPED_TRACE(testCase.name);
        load(testCase.before);
        testCase.step(cursors);
        EXPECT_EQ(state(), m(testCase.after));
    }
}

// For "abc" the valid positions are 0 to 3, so -1, 4, INT_MAX and INT_MIN are dropped and the
// repeated 2 is kept once, leaving cursors at 0 and 2.
TEST_F(MultiCursorTest, AddCursorIgnoresPositionsOutsideTheTextAndRepeats) {
    load("abc");
    for (int position : {-1, 4, INT_MAX, INT_MIN, 2, 2, 0})
        cursors.addCursor(position);
    EXPECT_EQ(state(), m("^ab^c"));
    EXPECT_TRUE(cursors.isMultiCursorMode());
    EXPECT_EQ(cursors.primaryCursor(), Cursor{0});
    cursors.addCursor(3); // the end of the text is inside it
    // Cursors are kept sorted, so the new end-of-text cursor is last.
    EXPECT_EQ(cursors.positions().back(), 3);

    // Clears every cursor, so there is no primary one left.
    cursors.reset();
    EXPECT_FALSE(cursors.primaryCursor().has_value());
    // In empty text only position 0 is valid; moving below, deleting and inserting nothing all
    // leave the one cursor and the text as they are.
    load("");
    cursors.addCursor(0);
    cursors.addCursorBelow();
    cursors.deleteBackward();
    cursors.insertText("");
    EXPECT_EQ(state(), m("^"));
    // A single cursor does not count as multi-cursor mode.
    EXPECT_FALSE(cursors.isMultiCursorMode());
}

// A manager without a view ignores every command and does not even keep the added cursor.
TEST_F(MultiCursorTest, NoTextViewIsHarmless) {
    MultiCursorManager lonely;
    lonely.addCursor(0);
    lonely.addCursorBelow();
    lonely.addCursorsToAllOccurrences("a");
    lonely.addCursorsToLineEnds(0, 10);
    lonely.insertText("x");
    lonely.deleteBackward();
    EXPECT_TRUE(lonely.cursors().isEmpty());
}

TEST_F(MultiCursorTest, EachMultiCursorEditIsOneUndoStep) {
    // Three cursors across a CR LF and a line separator, so one edit touches lines with different
    // break kinds.
    load("a^b\r\nc^d\u2028e^f");
    const QString before = text();
    cursors.insertText("-");
    EXPECT_EQ(state(), m("a-^b\r\nc-^d\u2028e-^f"));
    view.undo(); // the cursors go back where they were, not onto the changed span's start
    EXPECT_EQ(state(), m("a^b\r\nc^d\u2028e^f"));
    EXPECT_EQ(text(), before);
    view.redo();
    EXPECT_EQ(state(), m("a-^b\r\nc-^d\u2028e-^f"));
    // The first delete removes each '-'; the second removes "a", "c" and "e". Each delete is its
    // own undo step, so two undos bring back "a-b".
    cursors.deleteBackward();
    cursors.deleteBackward();
    view.undo();
    view.undo();
    EXPECT_EQ(text(), "a-b\r\nc-d\u2028e-f");
    // Undo restored each separator's kind, not just a line feed.
    EXPECT_EQ(LineBreakBridge::breakKinds(*view.document()),
              (std::vector<LineBreakKind>{LineBreakKind::crlf, LineBreakKind::lineSeparator}));
}

TEST_F(MultiCursorTest, CursorsFollowEditsMadeElsewhere) {
    view.show();
    // '|' is the view's own caret, ahead of the manager's cursor, so the typed "x" lands before
    // that cursor and pushes it one place right.
    load("|a^bc");
    QTest::keyClicks(&view, "x");
    EXPECT_EQ(state(true), m("x|a^bc"));

    // A removed range takes its cursors to its start, where they merge.
    load("ab^c^d^ef^");
    // Removing positions 1 to 5 of "abcdef" sends the cursors at 2, 3 and 4 to 1, where they
    // merge, and moves the one at 6 to 2.
    QTextCursor cut(view.document());
    cut.setPosition(1);
    cut.setPosition(5, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    EXPECT_EQ(state(), m("a^f^"));

    // An edit after every cursor leaves them alone.
    load("a^bc");
    // Position 3 is after the only cursor, at 1.
    QTextCursor after(view.document());
    after.setPosition(3);
    after.insertText("zz");
    EXPECT_EQ(state(), m("a^bczz"));
}

// Two thousand lines of "ab", with a cursor after each 'a' at 3i+1; positionsChecked counts
// document lookups, and the bounds show that an edit does not look up every cursor.
TEST_F(MultiCursorTest, AnEditAsksTheDocumentOnlyAboutTheCursorsAtItsEdges) {
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += "ab\n";
    LineBreakBridge::load(*view.document(), text);
    for (int i = 0; i < 2000; ++i)
        cursors.addCursor(3 * i + 1);
    // Positions looked up in the document since the last call.
    auto checked = [this, last = cursors.positionsChecked()]() mutable {
        const qint64 now = cursors.positionsChecked();
        return now - std::exchange(last, now);
    };

    QTextCursor edit(view.document());
    // Inserting "zz" at 0 shifts every cursor by two: the first goes from 1 to 3 and the last from
    // 3*1999+1 to 3*1999+3.
    edit.insertText("zz"); // before every cursor
    EXPECT_LE(checked(), 1);
    ASSERT_EQ(cursors.positions().size(), 2000u);
    EXPECT_EQ(cursors.positions().front(), 3);
    EXPECT_EQ(cursors.positions().back(), 3 * 1999 + 3);

    edit.setPosition(0);
    edit.setPosition(8, QTextCursor::KeepAnchor); // "zzab\nab\n": two cursors go to its start
    // The cursors at 3 and 6 lie inside the removed 0 to 8 and merge at 0, leaving 1999; the one
    // at 9 moves to 1.
    edit.removeSelectedText();
    EXPECT_LE(checked(), 3);
    ASSERT_EQ(cursors.positions().size(), 1999u);
    EXPECT_EQ(cursors.positions().front(), 0);
    EXPECT_EQ(cursors.positions()[1], 1);

    // An emoji typed just before a cursor leaves it after the whole character.
    edit.setPosition(1);
    // The cursor sits exactly at the insertion point and ends after both UTF-16 units, at 3, never
    // between them.
    edit.insertText("\U0001F600");
    EXPECT_EQ(cursors.positions()[1], 3);
    EXPECT_LE(checked(), 2);
}

TEST_F(MultiCursorTest, ExtraCaretsArePaintedOnlyInMultiCursorMode) {
    load("a^bc");
    // Runs pending events before each check of the painted carets.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.extraCarets().isEmpty());
    cursors.addCursor(2);
    QCoreApplication::processEvents();
    // With two cursors both positions are painted.
    EXPECT_EQ(view.extraCarets(), (QList<int>{1, 2}));
    cursors.insertText("x");
    QCoreApplication::processEvents();
    // Typing "x" at 1 and 2 moves the cursors to 2 and 4.
    EXPECT_EQ(view.extraCarets(), (QList<int>{2, 4}));
    // removeCursor takes a position, as in the table's "remove one" row; it drops the cursor at 2
    // and leaves one, so nothing is painted.
    cursors.removeCursor(2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.extraCarets().isEmpty());
}

// Multi-cursor edits, Undo and Redo on mixed-break text, checked against a plain model of
// the user's text and cursors.
TEST_F(MultiCursorTest, RandomEditsMatchAPlainModel) {
    // A fixed seed makes every run produce the same edits.
    QRandomGenerator random(22);
    // The pieces cover every break kind, a surrogate pair and plain text.
    const QStringList pieces = {"a", "\r\n", "\n", "\r", "\u2028", "\U0001F600", "bc", " "};
    // Typed breaks take their line's kind (the table above); the model types the rest.
    const QStringList typedPieces = {"a", "\u2028", "\U0001F600", "bc", " "};
    for (int round = 0; round < 40; ++round) {
        QString start;
        for (int i = 0; i < 12; ++i)
            start += pieces[random.bounded(pieces.size())];
        LineBreakBridge::load(*view.document(), start);
        cursors.reset();
        // history holds the user text after each change; undone counts steps walked back, so
        // history[size - 1 - undone] is the current text.
        QStringList history{start}; // the texts undo walks back through
        int undone = 0;
        for (int step = 0; step < 25; ++step) {
            const QString current = text();
            // characterCount includes the document's final paragraph separator, so end is the last
            // valid cursor position.
            const int end = view.document()->characterCount() - 1;
            switch (random.bounded(6)) {
            case 0:
            case 1:
                // The upper bound is exclusive, so this draws from -1 to end + 1, reaching one
                // position past each end that addCursor must ignore.
                cursors.addCursor(random.bounded(-1, end + 2));
                break;
            case 2: {
                const QString typed = typedPieces[random.bounded(typedPieces.size())];
                // The model: the typed text at every cursor's place in the user's text.
                QString expected = current;
                const auto positions = cursors.positions();
                // Inserting from the last cursor backwards keeps the user offsets of earlier
                // cursors valid; toUser counts a CR LF as two.
                for (auto it = positions.rbegin(); it != positions.rend(); ++it)
                    expected.insert(xmarkup::toUser(*view.document(), *it), typed);
                cursors.insertText(typed);
                // With no cursors nothing is typed and no history is recorded.
                if (!positions.empty()) {
                    ASSERT_EQ(text(), expected);
                    // A new edit drops the undone texts, as a new edit clears redo.
                    history.resize(history.size() - undone);
                    undone = 0;
                    history.append(expected);
                }
                break;
            }
            case 3: {
                QString expected = current;
                const auto positions = cursors.positions();
                bool changed = false;
                for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
                    const int at = xmarkup::toUser(*view.document(), *it);
                    // A cursor at the start of the text has nothing before it to delete.
                    if (at == 0)
                        continue;
                    const QTextBlock block = view.document()->findBlock(*it);
                    int length = 1;
                    // At a block's start the whole previous break goes, which is one or two units
                    // in the user's text.
                    if (block.position() == *it)
                        length = int(
                            LineBreakBridge::breakText(LineBreakBridge::breakAfter(block.previous())).size());
                    else if (at >= 2 && current[at - 1].isLowSurrogate() && current[at - 2].isHighSurrogate())
                        length = 2;
                    expected.remove(at - length, length);
                    changed = true;
                }
                cursors.deleteBackward();
                ASSERT_EQ(text(), expected);
                // A history entry is only added when some cursor deleted something.
                if (changed) {
                    history.resize(history.size() - undone);
                    undone = 0;
                    history.append(expected);
                }
                break;
            }
            case 4:
                // Undo only while an earlier text remains in history.
                if (undone + 1 < history.size()) {
                    view.undo();
                    ++undone;
                    ASSERT_EQ(text(), history[history.size() - 1 - undone]);
                }
                break;
            case 5:
                // Redo only after at least one undo.
                if (undone > 0) {
                    view.redo();
                    --undone;
                    ASSERT_EQ(text(), history[history.size() - 1 - undone]);
                }
                break;
            }
            // Cursors stay sorted, unique, inside the text and never inside a pair.
            const auto& positions = cursors.positions();
            const int last = view.document()->characterCount() - 1;
            for (std::size_t i = 0; i < positions.size(); ++i) {
                ASSERT_GE(positions[i], 0);
                ASSERT_LE(positions[i], last);
                if (i > 0)
                    ASSERT_LT(positions[i - 1], positions[i]);
                // A cursor between a high and a low surrogate would split the emoji.
                ASSERT_FALSE(view.document()->characterAt(positions[i]).isLowSurrogate() &&
                             view.document()->characterAt(positions[i] - 1).isHighSurrogate());
            }
        }
    }
}

} // namespace
