/*
 * Tests CodeFoldingManager against a real QTextDocument. Regions are detected from the text for a
 * language, and folding hides the lines inside a region through block visibility while the text
 * and the undo stack stay untouched. A notification is counted for each real change of fold state.
 * Lines are numbered from 1, so toggleFold(1) acts on the first block, and the visibility strings
 * hold one character per block. Folds follow edits made through the document, are kept or dropped
 * on re-detection, nest, and for Python follow indentation.
 */
#include "Core/Editor/CodeFoldingManager.h"
#include "Services/NotificationHub.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

class Folding : public testing::Test {
protected:
    void SetUp() override {
        // The plain-text layout is the one QPlainTextEdit uses, which shows and hides whole
        // blocks.
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText("func a() {\n  one\n  two\n}\nfunc b() {\n  x\n}\n");
        // Regions come from the text passed in, so the tests below detect again after their edits.
        manager.detectFoldableRegions(Language::swift, document.toPlainText());
        // Observing after detection means posted counts only what the tests do, and context ends
        // the observation when the fixture goes.
        NotificationHub::shared().observe(NotificationName::codeFoldingChanged, &context,
                                          [this](const Notification&) { ++posted; });
    }

    // "v" for a visible line, "-" for a hidden one.
    std::string visibility() const {
        std::string out;
        for (QTextBlock b = document.firstBlock(); b.isValid(); b = b.next())
            out += b.isVisible() ? 'v' : '-';
        return out;
    }

    QTextDocument document;
    CodeFoldingManager manager{&document};
    QObject context;
    int posted = 0;
};

TEST_F(Folding, foldHidesTheInnerLinesAndLeavesTheTextAlone) {
    const QString before = document.toPlainText();
    ASSERT_EQ(manager.foldableRegions().size(), 2);
    manager.toggleFold(1);
    EXPECT_EQ(visibility(), "v--vvvvv");
    EXPECT_EQ(document.toPlainText(), before);
    // setPlainText leaves nothing to undo, so this shows that folding pushed no undo step.
    EXPECT_FALSE(document.isUndoAvailable());
    EXPECT_TRUE(manager.isFolded(*manager.regionAt(1)));
    EXPECT_EQ(manager.foldedRegionStartLines(), QSet<int>{1});
    EXPECT_EQ(manager.foldedLines(), (QSet<int>{2, 3}));
    EXPECT_TRUE(manager.isLineFolded(2));
    EXPECT_FALSE(manager.isLineFolded(4));
    EXPECT_EQ(manager.foldHiding(3)->startLine, 1);

    manager.toggleFold(1);
    EXPECT_EQ(visibility(), "vvvvvvvv");
    EXPECT_EQ(document.toPlainText(), before);
    // One notification for each toggle.
    EXPECT_EQ(posted, 2);
}

TEST_F(Folding, onlyRealChangesAreAnnounced) {
    const auto region = *manager.regionAt(1);
    manager.unfold(region); // not folded
    manager.toggleFold(2);  // no region starts there
    EXPECT_EQ(posted, 0);
    manager.fold(region);
    manager.fold(region); // already folded
    EXPECT_EQ(posted, 1);
    manager.unfold(region);
    manager.unfold(region);
    EXPECT_EQ(posted, 2);
}

TEST_F(Folding, foldFollowsItsLinesWhenLinesAreInsertedAbove_Mend) {
    manager.toggleFold(5);
    EXPECT_EQ(visibility(), "vvvvv-vv");
    QTextCursor cursor(&document);
    cursor.insertText("// header\n// more\n");
    EXPECT_EQ(manager.foldedRegionStartLines(), QSet<int>{7});
    EXPECT_EQ(visibility(), "vvvvvvv-vv");
    manager.detectFoldableRegions(Language::swift, document.toPlainText());
    EXPECT_TRUE(manager.isFolded(*manager.regionAt(7)));
    manager.toggleFold(7);
    EXPECT_EQ(visibility(), "vvvvvvvvvv");
}

TEST_F(Folding, aFoldWhoseRegionWentAwayOpens_Mend) {
    manager.toggleFold(1);
    QTextCursor cursor(&document);
    cursor.setPosition(9); // inside "()" of the first line
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText(); // the opening brace goes
    manager.detectFoldableRegions(Language::swift, document.toPlainText());
    // Re-detection drops a fold whose region is gone and shows its lines, with two notifications
    // in all by the end.
    EXPECT_TRUE(manager.foldedRegionStartLines().isEmpty());
    EXPECT_EQ(visibility(), "vvvvvvvv");
    EXPECT_EQ(posted, 2);
}

TEST_F(Folding, nestedFoldsKeepInnerLinesHiddenWhenTheOuterOpens) {
    // Blocks: 1 "a {", 2 " b {", 3 "  c", 4 " }", 5 " d", 6 "}", 7 empty. Folding 2 hides 3 and
    // folding 1 hides 2 to 5. Opening 1 again leaves 3 hidden by the inner fold.
    document.setPlainText("a {\n b {\n  c\n }\n d\n}\n");
    manager.detectFoldableRegions(Language::swift, document.toPlainText());
    manager.toggleFold(2);
    manager.toggleFold(1);
    EXPECT_EQ(visibility(), "v----vv");
    manager.toggleFold(1);
    EXPECT_EQ(visibility(), "vv-vvvv");
    manager.unfoldAll();
    EXPECT_EQ(visibility(), "vvvvvvv");
    // foldAll folds both regions, which looks the same as folding only the outer one.
    manager.foldAll();
    EXPECT_EQ(visibility(), "v----vv");
}

TEST_F(Folding, foldAllLeavesRegionsThatHideNothingUnfoldedAsFoldDoes) {
    using Type = FoldableRegion::FoldType;
    // The second and third numbers are the first and last lines. A region from 5 to 6 has nothing
    // between them, so fold refuses it and foldAll skips it too, folding only 1 to 4.
    manager.setFoldableRegions({{0, 5, 6, Type::braces}, {1, 1, 4, Type::braces}});
    manager.fold(*manager.regionAt(5));
    EXPECT_TRUE(manager.foldedRegionStartLines().isEmpty());
    manager.foldAll();
    EXPECT_EQ(manager.foldedRegionStartLines(), QSet<int>{1});
    EXPECT_EQ(visibility(), "v--vvvvv");
}

TEST_F(Folding, anotherDocumentClearsTheFoldStateAndShowsEveryLine_Mend) {
    manager.toggleFold(1);
    QTextDocument other;
    // The new document clears regions and folds, and every line of the old one is shown again.
    manager.setDocument(&other);
    EXPECT_EQ(visibility(), "vvvvvvvv");
    EXPECT_TRUE(manager.foldedRegionStartLines().isEmpty());
    EXPECT_TRUE(manager.foldableRegions().isEmpty());
}

// Edits at a fold's edges, made through the document: the lines an edit joins or splits take
// the visibility the folds ask for, and unfolding everything shows every line.
struct FoldEdgeEdit {
    const char* name;
    int position;         // in "func a() {\n  one\n  two\n}\nfunc b() {\n  x\n}\n", region 1 folded
    int removed;          // characters removed there
    const char* inserted; // then inserted there
    // The expected visibility right after the edit, before its undo.
    const char* visibility;
};

// Runs the Folding fixture's setup, then one edit from the table.
class FoldEdges : public Folding, public testing::WithParamInterface<FoldEdgeEdit> {};

TEST_P(FoldEdges, hideExactlyTheLinesInsideTheFold) {
    manager.toggleFold(1);
    ASSERT_EQ(visibility(), "v--vvvvv");
    QTextCursor cursor(&document);
    cursor.setPosition(GetParam().position);
    // Inserting over the selection from position to position + removed removes and inserts in one
    // edit.
    cursor.setPosition(GetParam().position + GetParam().removed, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromUtf8(GetParam().inserted));
    EXPECT_EQ(visibility(), GetParam().visibility);
    document.undo();
    // The fold's anchors moved with the edit and its undo; its lines are what they say.
    const FoldableRegions folds = manager.foldedRegions();
    for (QTextBlock b = document.firstBlock(); b.isValid(); b = b.next()) {
        const int line = b.blockNumber() + 1;
        const bool inside = std::any_of(folds.begin(), folds.end(), [line](const FoldableRegion& f) {
            return f.startLine < line && line < f.endLine;
        });
        EXPECT_EQ(b.isVisible(), !inside) << "line " << line;
    }
    // Re-detection on the restored text brings back the first fold's exact view.
    manager.detectFoldableRegions(Language::swift, document.toPlainText());
    EXPECT_EQ(visibility(), "v--vvvvv");
    manager.unfoldAll();
    EXPECT_EQ(visibility().find('-'), std::string::npos);
}

const FoldEdgeEdit foldEdgeEdits[] = {
    // The closing line joined onto the hidden line before it stays in view, with the fold's end.
    {"backspaceAtTheClosingLine", 22, 1, "", "v-vvvvv"},
    {"deleteAtTheFirstLineEnd", 10, 1, "", "v-vvvvv"},
    // A line opened after the first line is inside the fold.
    {"returnAtTheFirstLineEnd", 10, 0, "\n", "v---vvvvv"},
    {"returnAtTheFirstLineStart", 0, 0, "\n", "vv--vvvvv"},
    {"returnAtTheClosingLineStart", 23, 0, "\n", "v---vvvvv"},
    {"returnAtTheClosingLineEnd", 24, 0, "\n", "v--vvvvvv"},
    {"pasteAcrossTheFoldsEnd", 20, 5, "p\nq\nr", "v---vvvv"},
    {"cutFromTheFirstLineIntoTheFold", 5, 10, "", "v-vvvvv"},
};

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Cases, FoldEdges, testing::ValuesIn(foldEdgeEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FoldingWithoutDocument, doesNothing) {
    CodeFoldingManager manager;
    // With no document, detection finds no regions and fold does nothing.
    manager.detectFoldableRegions(Language::swift, u"{\n\n}");
    EXPECT_TRUE(manager.foldableRegions().isEmpty());
    manager.fold({0, 1, 3, FoldableRegion::FoldType::braces});
    EXPECT_TRUE(manager.foldedRegionStartLines().isEmpty());
}

} // namespace

// Folding an indentation block hides the lines strictly between its first line and its last
// more-indented line; both stay in view.
struct IndentFoldCase {
    const char* name;
    const char* text;
    int foldLine;
    const char* visibility; // after folding the region that starts at foldLine
};

class IndentFolding : public testing::TestWithParam<IndentFoldCase> {};

TEST_P(IndentFolding, hidesTheLinesBetweenItsFirstAndLastLine) {
    QTextDocument document;
    // Here the layout and text are set before the manager is made over the document.
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(QString::fromUtf8(GetParam().text));
    CodeFoldingManager manager(&document);
    manager.detectFoldableRegions(Language::python, document.toPlainText());
    ASSERT_TRUE(manager.regionAt(GetParam().foldLine).has_value());
    manager.toggleFold(GetParam().foldLine);
    std::string shown;
    for (QTextBlock b = document.firstBlock(); b.isValid(); b = b.next())
        shown += b.isVisible() ? 'v' : '-';
    EXPECT_EQ(shown, GetParam().visibility);
    // A caret on the last hidden line: the fold that hides it is found.
    const int lastHidden = int(std::string(GetParam().visibility).rfind('-')) + 1;
    ASSERT_TRUE(manager.foldHiding(lastHidden).has_value());
    EXPECT_EQ(manager.foldHiding(lastHidden)->startLine, GetParam().foldLine);
    manager.toggleFold(GetParam().foldLine);
    // shown must have one character per block.
    EXPECT_EQ(shown.size(), size_t(document.blockCount()));
    for (QTextBlock b = document.firstBlock(); b.isValid(); b = b.next())
        EXPECT_TRUE(b.isVisible());
}

const IndentFoldCase indentFoldCases[] = {
    {"classBodyThenCode", "class Greeter:\n    def hi(self):\n        pass\n    x = 1\nprint(1)\n", 1,
     "v--vvv"},
    {"methodInsideClass", "class Greeter:\n    def hi(self):\n        a\n        b\n    x = 1\n", 2,
     "vv-vvv"},
    {"blockEndsTheFile", "def f():\n    a\n    b", 1, "v-v"},
    {"blankLineInsideTheBlock", "def f():\n    a\n\n    b\nc\n", 1, "v--vvv"},
    {"trailingBlankLinesStayOutside", "def f():\n    a\n    b\n\n\nc\n", 1, "v-vvvvv"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IndentFolding, testing::ValuesIn(indentFoldCases),
                         [](const auto& info) { return std::string(info.param.name); });
