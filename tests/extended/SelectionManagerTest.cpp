#include "Core/Editor/Extended/SelectionManager.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/LineBreakBridge.h"

#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

using Range = SelectionManager::Range;

class SelectionManagerTest : public testing::Test {
protected:
    EditorTextView view;
    SelectionManager selection{&view};

    void load(const QString& text, int anchor, int position) {
        LineBreakBridge::load(*view.document(), text);
        QTextCursor cursor(view.document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }
    std::pair<int, int> selected() const {
        return {view.textCursor().selectionStart(), view.textCursor().selectionEnd()};
    }
};

TEST_F(SelectionManagerTest, AllOccurrencesAreLiteralCaseSensitiveAndDoNotOverlap) {
    struct Case {
        QString text;
        int from, to; // the selection, document positions
        QList<Range> hits;
    };
    const QList<Case> cases = {
        {"abcabab", 0, 2, {{0, 2}, {3, 2}, {5, 2}}},
        {"aaaaa", 0, 2, {{0, 2}, {2, 2}}},
        {"a.b a.b axb A.B", 0, 3, {{0, 3}, {4, 3}}},
        // A selected CR LF matches only CR LF; a lone LF does not match inside one.
        {"a\r\nb\na\r\n", 0, 2, {{0, 2}, {4, 2}}},
        {"a\nb\r\na\n", 0, 2, {{0, 2}, {4, 2}}},
        // Document positions after a CR LF are one less than the user's offsets.
        {"x\r\nab ab", 2, 4, {{2, 2}, {5, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        load(c.text, c.from, c.to);
        EXPECT_EQ(selection.selectAllOccurrences(), c.hits.size());
        EXPECT_EQ(selection.selectedRanges(), c.hits);
        EXPECT_EQ(selected(), std::make_pair(c.hits[0].position, c.hits[0].position + c.hits[0].length));
        QList<Range> painted = c.hits.mid(1);
        for (Range& range : painted)
            range.color = EditorTextView::selectionColor();
        EXPECT_EQ(view.paintedRanges(), painted);
    }
}

TEST_F(SelectionManagerTest, OtherHitsArePaintedUntilTheSelectionChanges) {
    load("ab ab ab", 3, 5);
    selection.selectAllOccurrences();
    EXPECT_EQ(view.paintedRanges().size(), 2);
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(1);
    view.setTextCursor(cursor);
    EXPECT_TRUE(view.paintedRanges().isEmpty());
    EXPECT_TRUE(selection.selectedRanges().isEmpty());
}

TEST_F(SelectionManagerTest, WithoutASelectionNothingIsSought) {
    load("foo bar foo", 1, 1);
    EXPECT_TRUE(selection.selectAllOccurrences() == 0);
    EXPECT_EQ(selected(), std::make_pair(1, 1));
    EXPECT_TRUE(view.paintedRanges().isEmpty());
    load("  ", 1, 1);
    EXPECT_TRUE(selection.selectAllOccurrences() == 0);
    load("", 0, 0);
    EXPECT_TRUE(selection.selectAllOccurrences() == 0);
    SelectionManager lonely;
    EXPECT_TRUE(lonely.selectAllOccurrences() == 0);
    lonely.selectWord();
    lonely.selectLine();
    lonely.expandSelection();
}

TEST_F(SelectionManagerTest, WordLineAndExpansion) {
    // "héllo_1" is one word; the emoji is not part of it; surrogates are never split.
    load("x h\u00e9llo_1\U0001F600 y\r\nnext", 5, 5);
    selection.selectWord();
    EXPECT_EQ(selected(), std::make_pair(2, 9));

    selection.expandSelection(); // the word's line, with its CR LF (one position)
    EXPECT_EQ(selected(), std::make_pair(0, 14));
    selection.expandSelection(); // the whole text
    EXPECT_EQ(selected(), std::make_pair(0, 18));

    load("ab\ncd\nef", 1, 4); // lines one and two
    selection.selectLine();
    EXPECT_EQ(selected(), std::make_pair(0, 6));
    load("ab\ncd\nef", 1, 3); // ends at the start of line two: that line is not taken
    selection.selectLine();
    EXPECT_EQ(selected(), std::make_pair(0, 3));
    load("ab\ncd\nef", 7, 7); // the last line has no break
    selection.selectLine();
    EXPECT_EQ(selected(), std::make_pair(6, 8));

    load("a  b", 2, 2); // no word at the caret: the line
    selection.expandSelection();
    EXPECT_EQ(selected(), std::make_pair(0, 4));
}

} // namespace
