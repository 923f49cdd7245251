#include "Core/Editor/CodeFoldingManager.h"
#include "Core/Editor/SimpleLineNumberView.h"
#include "EditorMarkup.h"
#include "EditorTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

// Edits at the edges of a folded region, and their undo and redo: each edit keeps the folds
// it must keep, undo brings back the fold as it was, a line is hidden exactly when it lies
// strictly inside a folded region, the caret's line never is, and unfolding everything shows
// every line again.
namespace {

struct FoldFixture {
    const char* name;
    Language language;
    const char* text;
    int foldLine; // the region folded before the edit
};

const FoldFixture foldFixtures[] = {
    {"braces", Language::swift,
     "import SwiftUI\n"
     "struct ContentView {\n"
     "    var body: some View {\n"
     "        Text(\"hi\")\n"
     "    }\n"
     "}\n"
     "let x = 1\n",
     2},
    {"indentation", Language::python,
     "import os\n"
     "def f():\n"
     "    a = 1\n"
     "    b = 2\n"
     "    return a\n"
     "print(f())\n",
     2},
    {"tags", Language::html,
     "<html>\n"
     "<body>\n"
     "  <p>hi</p>\n"
     "  <p>yo</p>\n"
     "</body>\n"
     "</html>\n",
     2},
};

enum class Spot { firstLineEnd, firstLineStart, lastLineStart, lastLineEnd };
enum class Edit { returnKey, backspace, deleteKey, pasteLines, cutToNextLine, typing };

struct FoldEditCase {
    FoldFixture fixture;
    Edit edit;
};

// The folds each edit must leave once the regions are found again, written as "start-end",
// for the caret at the folded region's first line end, first line start, last line start and
// last line end. A fold stays while its first line still opens a region (moving with the
// lines above it, taking the region's new end); it opens when the caret's line would be
// hidden (a line typed or pasted inside it); typing after its closing line keeps it.
// Before every edit the fixture's region at foldLine is folded: braces 2-6, indentation and
// tags 2-5.
struct KeptFolds {
    const char* fixture;
    Edit edit;
    const char* folds[4]; // by Spot
};

const KeptFolds keptFolds[] = {
    {"braces", Edit::returnKey, {"", "3-7", "2-7", "2-6"}},
    {"braces", Edit::backspace, {"", "1-5", "2-5", ""}},
    {"braces", Edit::deleteKey, {"2-4", "2-6", "", "2-6"}},
    {"braces", Edit::pasteLines, {"", "4-8", "2-8", "2-6"}},
    {"braces", Edit::cutToNextLine, {"", "", "", "2-6"}},
    {"braces", Edit::typing, {"2-6", "2-6", "2-6", "2-6"}},
    {"indentation", Edit::returnKey, {"", "3-6", "2-6", "2-5"}},
    {"indentation", Edit::backspace, {"2-5", "1-4", "2-4", "2-5"}},
    {"indentation", Edit::deleteKey, {"2-4", "2-5", "2-5", "2-5"}},
    {"indentation", Edit::pasteLines, {"", "4-7", "2-4", "2-5"}},
    {"indentation", Edit::cutToNextLine, {"", "", "2-4", "2-5"}},
    {"indentation", Edit::typing, {"2-5", "2-5", "2-4", "2-5"}},
    {"tags", Edit::returnKey, {"", "3-6", "2-6", "2-5"}},
    {"tags", Edit::backspace, {"2-5", "1-4", "2-4", ""}},
    {"tags", Edit::deleteKey, {"2-4", "", "", "2-5"}},
    {"tags", Edit::pasteLines, {"", "4-7", "2-7", "2-5"}},
    {"tags", Edit::cutToNextLine, {"", "", "", "2-5"}},
    {"tags", Edit::typing, {"2-5", "2-5", "2-5", "2-5"}},
};

std::string keptFoldsFor(const FoldEditCase& c, Spot spot) {
    for (const KeptFolds& kept : keptFolds) {
        if (std::string(kept.fixture) == c.fixture.name && kept.edit == c.edit)
            return kept.folds[int(spot)];
    }
    ADD_FAILURE() << "no kept folds for " << c.fixture.name;
    return {};
}

std::string editName(Edit edit) {
    switch (edit) {
    case Edit::returnKey:
        return "return";
    case Edit::backspace:
        return "backspace";
    case Edit::deleteKey:
        return "delete";
    case Edit::pasteLines:
        return "pasteLines";
    case Edit::cutToNextLine:
        return "cutToNextLine";
    case Edit::typing:
        return "typing";
    }
    return {};
}

std::string spotName(Spot spot) {
    switch (spot) {
    case Spot::firstLineEnd:
        return "first line end";
    case Spot::firstLineStart:
        return "first line start";
    case Spot::lastLineStart:
        return "last line start";
    case Spot::lastLineEnd:
        return "last line end";
    }
    return {};
}

void PrintTo(const FoldEditCase& c, std::ostream* out) {
    *out << c.fixture.name << " " << editName(c.edit);
}

class FoldingEdits : public EditorViewTest, public testing::WithParamInterface<FoldEditCase> {
protected:
    CodeFoldingManager& folding() { return *container().codeFoldingManager(); }

    // Every line against the folds as they stand now; the caret's line is visible.
    void expectSoundVisibility(const std::string& when) {
        const FoldableRegions folds = folding().foldedRegions();
        for (QTextBlock block = textDocument().firstBlock(); block.isValid(); block = block.next()) {
            const int line = block.blockNumber() + 1;
            const bool inside = std::any_of(folds.begin(), folds.end(), [line](const FoldableRegion& f) {
                return f.startLine < line && line < f.endLine;
            });
            EXPECT_EQ(block.isVisible(), !inside) << when << ": line " << line;
        }
        EXPECT_TRUE(textView().textCursor().block().isVisible()) << when << ": the caret's line";
    }

    // The folds as "start-end", in line order.
    std::string folds() {
        FoldableRegions regions = folding().foldedRegions();
        std::sort(regions.begin(), regions.end(),
                  [](const FoldableRegion& a, const FoldableRegion& b) { return a.startLine < b.startLine; });
        std::string out;
        for (const FoldableRegion& region : regions)
            out += (out.empty() ? "" : " ") + std::to_string(region.startLine) + "-" +
                   std::to_string(region.endLine);
        return out;
    }

    // After the fold regions are found again, every fold is one of them, with its lines.
    void expectFoldsAreRegions(const std::string& when) {
        for (const FoldableRegion& fold : folding().foldedRegions()) {
            const auto region = folding().regionAt(fold.startLine);
            ASSERT_TRUE(region.has_value()) << when << ": fold at " << fold.startLine;
            EXPECT_EQ(region->endLine, fold.endLine) << when;
        }
    }

    void placeCaret(const FoldableRegion& region, Spot spot) {
        const QTextBlock first = textDocument().findBlockByNumber(region.startLine - 1);
        const QTextBlock last = textDocument().findBlockByNumber(region.endLine - 1);
        QTextCursor cursor(&textDocument());
        switch (spot) {
        case Spot::firstLineEnd:
            cursor.setPosition(first.position() + first.length() - 1);
            break;
        case Spot::firstLineStart:
            cursor.setPosition(first.position());
            break;
        case Spot::lastLineStart:
            cursor.setPosition(last.position());
            break;
        case Spot::lastLineEnd:
            cursor.setPosition(last.position() + last.length() - 1);
            break;
        }
        textView().setTextCursor(cursor);
    }

    void apply(Edit edit) {
        switch (edit) {
        case Edit::returnKey:
            QTest::keyClick(&textView(), Qt::Key_Return);
            break;
        case Edit::backspace:
            QTest::keyClick(&textView(), Qt::Key_Backspace);
            break;
        case Edit::deleteKey:
            QTest::keyClick(&textView(), Qt::Key_Delete);
            break;
        case Edit::pasteLines:
            QGuiApplication::clipboard()->setText("p1\np2\np3");
            QTest::keyClick(&textView(), Qt::Key_V, Qt::ControlModifier);
            break;
        case Edit::cutToNextLine:
            QTest::keyClick(&textView(), Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(&textView(), Qt::Key_X, Qt::ControlModifier);
            break;
        case Edit::typing:
            QTest::keyClicks(&textView(), "abc");
            break;
        }
    }
};

TEST_P(FoldingEdits, hideOnlyLinesStrictlyInsideAFold) {
    const FoldFixture& fixture = GetParam().fixture;
    for (Spot spot : {Spot::firstLineEnd, Spot::firstLineStart, Spot::lastLineStart, Spot::lastLineEnd}) {
        SCOPED_TRACE(spotName(spot));
        show(makeDocument(QString::fromUtf8(fixture.text), fixture.language));
        waitForDeferredPass();
        const auto region = folding().regionAt(fixture.foldLine);
        ASSERT_TRUE(region.has_value());
        container().toggleFold(fixture.foldLine);
        ASSERT_TRUE(folding().isFolded(*region));
        const std::string folded = std::to_string(region->startLine) + "-" + std::to_string(region->endLine);
        expectSoundVisibility("folded");
        placeCaret(*region, spot);
        expectSoundVisibility("caret placed");

        apply(GetParam().edit);
        settle();
        expectSoundVisibility("after the edit");
        container().startDeferredPassNow();
        waitForDeferredPass();
        expectSoundVisibility("after the regions are found again");
        expectFoldsAreRegions("after the edit");
        EXPECT_EQ(folds(), keptFoldsFor(GetParam(), spot)) << "after the edit";

        // Undo brings the text back, and with it the fold the edit opened or moved.
        QTest::keyClick(&textView(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        expectSoundVisibility("after undo");
        EXPECT_EQ(textDocument().toPlainText(), QString::fromUtf8(fixture.text));
        EXPECT_EQ(folds(), folded) << "after undo";
        container().startDeferredPassNow();
        waitForDeferredPass();
        EXPECT_EQ(folds(), folded) << "after undo, the regions found again";
        QTest::keyClick(&textView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        expectSoundVisibility("after redo");
        container().startDeferredPassNow();
        waitForDeferredPass();
        expectSoundVisibility("after redo and detection");
        expectFoldsAreRegions("after redo");

        container().unfoldAll();
        for (QTextBlock block = textDocument().firstBlock(); block.isValid(); block = block.next())
            EXPECT_TRUE(block.isVisible()) << "unfolded: line " << block.blockNumber() + 1;
    }
}

std::vector<FoldEditCase> foldEditCases() {
    std::vector<FoldEditCase> cases;
    for (const FoldFixture& fixture : foldFixtures) {
        for (Edit edit : {Edit::returnKey, Edit::backspace, Edit::deleteKey, Edit::pasteLines,
                          Edit::cutToNextLine, Edit::typing})
            cases.push_back({fixture, edit});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, FoldingEdits, testing::ValuesIn(foldEditCases()), [](const auto& info) {
    return std::string(info.param.fixture.name) + "_" + editName(info.param.edit);
});

const QString contentView = "struct ContentView: View {\n"
                            "    var body: some View {\n"
                            "        VStack {\n"
                            "            Text(\"Hello\")\n"
                            "        }\n"
                            "    }\n"
                            "}\n";

TEST_F(EditorViewTest, aLineTypedAfterAFoldedFirstLineStaysInViewWithTheCaret) {
    const auto document = makeDocument(contentView);
    show(document);
    CodeFoldingManager& folding = *container().codeFoldingManager();
    container().toggleFold(1);
    ASSERT_FALSE(textDocument().findBlockByNumber(1).isVisible());
    markup::place(textView(), "struct ContentView: View {|");
    QTest::keyClick(&textView(), Qt::Key_End);
    QTest::keyClick(&textView(), Qt::Key_Return);
    QTest::keyClicks(&textView(), "abc");
    // The regions are found again after the pause in typing: the line stays where the caret is.
    container().startDeferredPassNow();
    waitForDeferredPass();
    const QTextBlock typed = textView().textCursor().block();
    EXPECT_EQ(typed.text(), "abc");
    EXPECT_TRUE(typed.isVisible());
    EXPECT_TRUE(folding.foldedRegionStartLines().isEmpty());
    EXPECT_TRUE(document->content().startsWith("struct ContentView: View {\nabc\n"));

    // Undoing the typing and the line break brings the fold back, the caret on its first line.
    while (textDocument().toPlainText() != contentView && textDocument().isUndoAvailable()) {
        QTest::keyClick(&textView(), Qt::Key_Z, Qt::ControlModifier);
        settle();
    }
    ASSERT_EQ(textDocument().toPlainText(), contentView);
    container().startDeferredPassNow();
    waitForDeferredPass();
    EXPECT_EQ(folding.foldedRegionStartLines(), QSet<int>{1});
    for (int line = 2; line <= 6; ++line)
        EXPECT_FALSE(textDocument().findBlockByNumber(line - 1).isVisible()) << "line " << line;
    EXPECT_EQ(textView().textCursor().blockNumber(), 0);
}

TEST_F(EditorViewTest, joiningTheVisibleClosingLineOntoAHiddenOneKeepsItInView) {
    const auto document = makeDocument(contentView);
    show(document);
    container().toggleFold(1);
    // Backspace at the start of the closing brace joins it onto the hidden line before.
    QTextCursor cursor(textDocument().findBlockByNumber(6));
    textView().setTextCursor(cursor);
    QTest::keyClick(&textView(), Qt::Key_Backspace);
    const QTextBlock joined = textView().textCursor().block();
    EXPECT_EQ(joined.text(), "    }}");
    EXPECT_TRUE(joined.isVisible());
    container().startDeferredPassNow();
    waitForDeferredPass();
    EXPECT_TRUE(textView().textCursor().block().isVisible());
    // The fold stays, ending on the joined line: lines 2 to 5 stay hidden.
    CodeFoldingManager& folding = *container().codeFoldingManager();
    ASSERT_EQ(folding.foldedRegions().size(), 1);
    EXPECT_EQ(folding.foldedRegions().first().startLine, 1);
    EXPECT_EQ(folding.foldedRegions().first().endLine, 6);
    for (int line = 2; line <= 5; ++line)
        EXPECT_FALSE(textDocument().findBlockByNumber(line - 1).isVisible()) << "line " << line;

    // Undo splits the line again; the fold ends on the closing line once more.
    QTest::keyClick(&textView(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    ASSERT_EQ(textDocument().toPlainText(), contentView);
    ASSERT_EQ(folding.foldedRegions().size(), 1);
    EXPECT_EQ(folding.foldedRegions().first().endLine, 7);
    EXPECT_FALSE(textDocument().findBlockByNumber(5).isVisible());
    QTest::keyClick(&textView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();

    container().unfoldAll();
    QList<int> numbers;
    for (const GutterGeometry::Row& row : container().lineNumberView()->visibleRows())
        numbers << row.shownNumber();
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(document->content(), QString(contentView).replace("    }\n}\n", "    }}\n"));
}

TEST_F(EditorViewTest, foldingTheCaretsLinesPutsTheCaretOnTheFirstLine) {
    show(makeDocument(contentView));
    markup::place(textView(),
                  "struct ContentView: View {\n    var body: some View {\n        VS[tack {\n    ]");
    container().toggleFold(1);
    EXPECT_FALSE(textView().textCursor().hasSelection());
    EXPECT_EQ(textView().textCursor().position(), QString("struct ContentView: View {").size());
    EXPECT_EQ(container().codeFoldingManager()->foldedRegionStartLines(), QSet<int>{1});
    QTest::keyClicks(&textView(), "x");
    EXPECT_TRUE(textDocument().firstBlock().text().endsWith("{x"));
    EXPECT_EQ(container().codeFoldingManager()->foldedRegionStartLines(), QSet<int>{1});
}

} // namespace
