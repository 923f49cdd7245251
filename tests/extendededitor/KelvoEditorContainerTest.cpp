#include "Core/Editor/Extended/KelvoEditorContainer.h"
#include "Core/Editor/Extended/FindBar.h"
#include "Core/Editor/Extended/KelvoTextView.h"
#include "Core/Editor/Extended/LineNumberView.h"
#include "Core/Editor/Extended/MultiCursorManager.h"
#include "Core/Editor/Extended/PaintedRangeLayers.h"
#include "Core/Editor/Extended/SelectionManager.h"
#include "Core/Editor/LineBreakBridge.h"
#include "Eventually.h"
#include "LinkedTextView.h"
#include "TestEnvironment.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

using Range = EditorTextView::PaintedRange;

class Recorder : public QObject, public KelvoEditorDelegate {
public:
    void textDidChange(const QString& text) override { last = text, ++changes; }
    void cursorPositionChanged(int, int, int) override {}
    void selectionChanged(const std::optional<TextSelection>&) override {}
    QString last;
    int changes = 0;
};

QColor occurrenceColor() {
    return EditorTextView::selectionColor();
}

class KelvoEditorContainerTest : public testing::Test {
public:
    void SetUp() override {
        container = std::make_unique<KelvoEditorContainer>();
        container->resize(700, 400);
        container->setDelegate(&recorder);
    }

    // The container's own view: a plain one.
    EditorTextView& view() { return *container->textView(); }
    QTextDocument& document() { return *view().document(); }

    void load(const QString& text, int caret) {
        container->setText(text);
        QTextCursor cursor(&document());
        cursor.setPosition(caret);
        view().setTextCursor(cursor);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&view(), key, modifiers);
    }
    // The container's patched text is what the document holds, and what the delegate heard.
    void expectTextInStep() {
        EXPECT_EQ(container->text(), LineBreakBridge::text(document()));
        if (recorder.changes > 0)
            EXPECT_EQ(recorder.last, container->text());
    }

    Recorder recorder;
    std::unique_ptr<KelvoEditorContainer> container;
};

TEST_F(KelvoEditorContainerTest, theGutterStandsBesideTheTextView) {
    container->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
    container->setText("a\nb\nc");
    EXPECT_EQ(dynamic_cast<KelvoTextView*>(&view()), nullptr);
    LineNumberView* gutter = container->lineNumberView();
    ASSERT_TRUE(gutter);
    EXPECT_EQ(gutter->parentWidget(), container.get());
    EXPECT_EQ(gutter->textView(), &view());
    EXPECT_EQ(gutter->codeFoldingManager, container->codeFoldingManager());
    EXPECT_EQ(gutter->geometry(), QRect(0, 0, 65, 400));
    EXPECT_EQ(view().geometry(), QRect(65, 0, 635, 400));
    ASSERT_EQ(gutter->visibleRows().size(), 3);
    EXPECT_EQ(gutter->visibleRows().first().line, 1);

    container->setShowLineNumbers(false);
    EXPECT_FALSE(gutter->isVisible());
    EXPECT_EQ(view().geometry(), QRect(0, 0, 700, 400));
    container->setShowLineNumbers(true);
    EXPECT_TRUE(gutter->isVisible());
    EXPECT_EQ(view().x(), 65);

    container->setTheme(EditorTheme::dracula());
    EXPECT_EQ(gutter->backgroundColor, EditorTheme::dracula().gutterColor.toQColor());
    EXPECT_EQ(gutter->textColor, EditorTheme::dracula().lineNumberColor.toQColor());

    // Lines never wrap narrower than 100.
    container->resize(120, 400);
    EXPECT_EQ(view().width(), 110);
}

// The text is plain: typing, loading, a language or a theme colour none of it.
TEST_F(KelvoEditorContainerTest, nothingColoursTheText) {
    load("let x = \"s\" // c\nfunc f() {\n    x()\n}\n", 0);
    press(Qt::Key_End);
    press(Qt::Key_L);
    container->setCurrentLanguage(Language::python);
    container->setTheme(EditorTheme::dracula());
    EXPECT_EQ(container->highlighter().blocksExamined(), 0);
    EXPECT_EQ(container->highlighter().theme().name, EditorTheme::dracula().name);
    for (QTextBlock block = document().begin(); block.isValid(); block = block.next())
        EXPECT_TRUE(block.layout()->formats().isEmpty()) << block.blockNumber();
    EXPECT_EQ(container->text(), "let x = \"s\" // cl\nfunc f() {\n    x()\n}\n");
}

// The fold manager starts empty and stays so until its owner asks it to find folds:
// loading, typing and a language leave it as it is.
TEST_F(KelvoEditorContainerTest, theFoldManagerFindsFoldsOnlyWhenAsked) {
    CodeFoldingManager& folds = *container->codeFoldingManager();
    EXPECT_TRUE(folds.foldableRegions().empty());
    load("func f() {\n    x()\n}\nclass C {\n    y\n}\n", 0);
    press(Qt::Key_End);
    press(Qt::Key_Z);
    container->setCurrentLanguage(Language::javascript);
    EXPECT_TRUE(folds.foldableRegions().empty());

    folds.detectFoldableRegions(container->currentLanguage(), container->text());
    ASSERT_EQ(folds.foldableRegions().size(), 2);
    folds.fold(folds.foldableRegions().front());
    EXPECT_TRUE(folds.isFolded(folds.foldableRegions().front()));
    EXPECT_EQ(container->lineNumberView()->codeFoldingManager, &folds);
    EXPECT_EQ(container->text(),
              "func f() {z\n    x()\n}\nclass C {\n    y\n}\n"); // folding hides, never edits
}

// The container's own text view has the find bar: Ctrl+F shows it over the text, Ctrl+G
// steps through the matches, Escape gives the keyboard back.
TEST_F(KelvoEditorContainerTest, theOwnTextViewHasTheFindBar) {
    container->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
    view().setFocus();
    load("ab x ab\nab\n", 0);
    QTextCursor cursor = view().textCursor();
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    view().setTextCursor(cursor);
    const int topBefore = view().viewport()->geometry().top();
    press(Qt::Key_F, Qt::ControlModifier);
    FindBar* bar = container->findBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->parentWidget(), &view());
    EXPECT_EQ(bar->findField()->text(), "ab");
    EXPECT_EQ(bar->statusText(), "3 matches");
    EXPECT_EQ(view().viewport()->geometry().top(), topBefore + bar->height());
    container->resize(500, 400);
    EXPECT_EQ(bar->width(), view().width());

    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(view().hasFocus());
    EXPECT_EQ(view().viewport()->geometry().top(), topBefore);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(view().textCursor().selectionStart(), 5);
    press(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view().textCursor().selectionStart(), 0);
    EXPECT_EQ(container->text(), "ab x ab\nab\n");
}

// A KelvoTextView its owner links to the container, with the managers pointed at it.
class LinkedKelvoTextViewTest : public testing::Test {
public:
    KelvoTextView& view() { return *linked.view; }
    QTextDocument& document() { return *view().document(); }
    void load(const QString& text, int caret) {
        linked.load(text);
        QTextCursor cursor(&document());
        cursor.setPosition(caret);
        view().setTextCursor(cursor);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&view(), key, modifiers);
    }
    LinkedTextView linked;
    std::unique_ptr<KelvoEditorContainer>& container = linked.container;
};

TEST_F(LinkedKelvoTextViewTest, cursorAndOccurrenceChordsReachTheirManagers) {
    MultiCursorManager& cursors = *container->multiCursorManager();
    load("ab\ncd\nef", 1);
    // The chords start from the manager's own cursors, never from the caret: none, nothing.
    press(Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    press(Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(cursors.positions().empty());
    EXPECT_TRUE(view().extraCarets().isEmpty());

    cursors.addCursor(4);
    press(Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    press(Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier); // no line below the last
    press(Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
    press(Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier); // none above the first
    EXPECT_EQ(cursors.positions(), (std::vector<int>{1, 4, 7}));
    ASSERT_EVENTUALLY_EQ(view().extraCarets(), (QList<int>{1, 4, 7}));
    EXPECT_EQ(linked.text(), "ab\ncd\nef"); // the chords type nothing
    press(Qt::Key_Escape);
    EXPECT_TRUE(cursors.positions().empty());
    ASSERT_EVENTUALLY(view().extraCarets().isEmpty());
    cursors.addCursor(1);
    press(Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(cursors.positions().size(), 2u);
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_TRUE(cursors.positions().empty());

    // Without a selection Ctrl+Shift+L selects nothing; with one, every occurrence.
    load("foo bar foo", 1);
    press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(view().textCursor().hasSelection());
    EXPECT_EQ(view().textCursor().position(), 1);
    EXPECT_TRUE(view().paintedRanges().isEmpty());
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_Right, Qt::ShiftModifier); // "oo"
    press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view().textCursor().selectionStart(), 1);
    EXPECT_EQ(view().textCursor().selectionEnd(), 3);
    EXPECT_EQ(view().paintedRanges(), (QList<Range>{{9, 2, occurrenceColor()}}));
    EXPECT_EQ(linked.text(), "foo bar foo");
}

// With the completion list open its keys go to the list, with any modifiers held: the
// cursor chord moves in the list and adds no cursor.
TEST_F(LinkedKelvoTextViewTest, theOpenListTakesItsKeysBeforeTheChords) {
    MultiCursorManager& cursors = *container->multiCursorManager();
    AutoCompleteManager& completion = *container->autoCompleteManager();
    load("ab\n\ncd", 3);
    cursors.addCursor(3);
    press(Qt::Key_F);
    ASSERT_TRUE(completion.isVisible());
    press(Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(completion.selectedIndex(), 1);
    EXPECT_EQ(cursors.positions().size(), 1u);
    press(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_FALSE(completion.isVisible());
    EXPECT_EQ(linked.text(), "ab\nf\ncd");
    // Closed, the chord is the cursors' again.
    press(Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(cursors.positions().size(), 2u);
}

TEST_F(LinkedKelvoTextViewTest, theBracketMarkIsPaintedBesideTheOtherHits) {
    load("ab ab(ab)", 7);
    press(Qt::Key_Left); // after the "("
    ASSERT_EQ(view().matchingBracketPosition(), std::optional<int>(8));
    QTextCursor ab = view().textCursor(); // the "ab" after the "(", selected as a mouse would
    ab.setPosition(6);
    ab.setPosition(8, QTextCursor::KeepAnchor);
    view().setTextCursor(ab);
    const QList<Range> mark{{8, 1, KelvoTextView::matchingBracketColor()}};
    EXPECT_EQ(view().paintedRanges(), mark);
    EXPECT_NEAR(KelvoTextView::matchingBracketColor().alphaF(), 0.3, 0.001);

    press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier); // every "ab"
    EXPECT_EQ(view().paintedRanges(), (QList<Range>{{3, 2, occurrenceColor()},
                                                    {6, 2, occurrenceColor()},
                                                    {8, 1, KelvoTextView::matchingBracketColor()}}));
    // The mark is never a format of the text.
    const QTextBlock block = document().firstBlock();
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        EXPECT_NE(range.format.background().color(), KelvoTextView::matchingBracketColor());

    press(Qt::Key_End); // the selection goes, and with it the other hits; a ")" is before the caret
    EXPECT_EQ(view().paintedRanges(), (QList<Range>{{5, 1, KelvoTextView::matchingBracketColor()}}));
    press(Qt::Key_Backspace); // no bracket before the caret any more
    EXPECT_TRUE(view().paintedRanges().isEmpty());
}

TEST(PaintedRangeLayers, aLaterLayerCutsItsRangesOutOfTheOnesBelow) {
    struct Case {
        const char* name;
        QList<Range> occurrences;
        QList<Range> bracket;
        QList<Range> painted; // o: occurrence colour, b: bracket colour
    };
    const QColor o = occurrenceColor();
    const QColor b = KelvoTextView::matchingBracketColor();
    const QList<Case> cases = {
        {"apart", {{0, 2}, {10, 2}}, {{5, 1}}, {{0, 2, o}, {5, 1, b}, {10, 2, o}}},
        {"inside", {{0, 5}, {10, 3}}, {{2, 1}}, {{0, 2, o}, {2, 1, b}, {3, 2, o}, {10, 3, o}}},
        {"atTheStart", {{4, 3}}, {{4, 1}}, {{4, 1, b}, {5, 2, o}}},
        {"atTheEnd", {{4, 3}}, {{6, 1}}, {{4, 2, o}, {6, 1, b}}},
        {"covering", {{4, 1}}, {{4, 1}}, {{4, 1, b}}},
        {"bracketOnly", {}, {{4, 1}}, {{4, 1, b}}},
        {"occurrencesOnly", {{1, 1}, {3, 1}}, {}, {{1, 1, o}, {3, 1, o}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorTextView view;
        PaintedRangeLayers::set(view, PaintedRangeLayers::Layer::occurrences, c.occurrences, o);
        PaintedRangeLayers::set(view, PaintedRangeLayers::Layer::matchingBracket, c.bracket, b);
        EXPECT_EQ(view.paintedRanges(), c.painted);
        // Taking the mark away gives the hits back whole.
        PaintedRangeLayers::set(view, PaintedRangeLayers::Layer::matchingBracket, {}, b);
        QList<Range> whole = c.occurrences;
        for (Range& range : whole)
            range.color = o;
        EXPECT_EQ(view.paintedRanges(), whole);
    }
}

// Every kind of edit, on every fixture's line breaks: the container's text (patched edit by
// edit) is the document's text byte for byte, the delegate hears it, and Undo gives back the
// very bytes that were loaded.
TEST_F(KelvoEditorContainerTest, thePatchedTextFollowsEveryEditOnEveryFixture) {
    struct Step {
        const char* name;
        std::function<void(KelvoEditorContainerTest&)> run;
    };
    const QList<Step> steps = {
        {"letter", [](auto& t) { t.press(Qt::Key_X); }},
        {"return", [](auto& t) { t.press(Qt::Key_Return); }},
        {"backspaceJoinsLines", [](auto& t) { t.press(Qt::Key_Backspace); }},
        {"deleteJoinsLines",
         [](auto& t) {
             t.press(Qt::Key_Up);
             t.press(Qt::Key_End);
             t.press(Qt::Key_Delete);
         }},
        {"pasteMixedBreaks",
         [](auto& t) {
             QGuiApplication::clipboard()->setText(QStringLiteral("p\r\nq\rr\u2028s\n"));
             t.view().paste();
         }},
        {"bracket", [](auto& t) { t.press(Qt::Key_BraceLeft); }},
        {"replaceAll",
         [](auto& t) {
             t.view().selectAll();
             t.press(Qt::Key_Z);
         }},
        {"completion",
         [](auto& t) {
             // The plain view feeds no keys to completion: its owner asks for it.
             t.press(Qt::Key_G);
             t.press(Qt::Key_U);
             t.container->autoCompleteManager()->triggerCompletion(Language::swift);
             const QKeyEvent accept(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             t.container->autoCompleteManager()->handleKeyEvent(&accept);
         }},
    };
    const QDir data(QStringLiteral(KELVO_TEST_DATA_DIR "/editor"));
    const QStringList fixtures = data.entryList(QDir::Files);
    ASSERT_FALSE(fixtures.isEmpty());
    for (const QString& name : fixtures) {
        const QString original = QString::fromUtf8(kelvotest::readFile(data.filePath(name)));
        for (const Step& step : steps) {
            SCOPED_TRACE(name.toStdString() + " " + step.name);
            container->setText(original);
            QTextCursor cursor(document().findBlockByNumber(1)); // the start of line 2
            view().setTextCursor(cursor);
            step.run(*this);
            expectTextInStep();
            const QString edited = container->text();
            EXPECT_NE(edited, original);
            while (document().isUndoAvailable())
                view().undo();
            EXPECT_EQ(container->text().toUtf8(), original.toUtf8());
            expectTextInStep();
            while (document().isRedoAvailable())
                view().redo();
            EXPECT_EQ(container->text(), edited);
        }
    }
}

// Random keys, pastes, selections, undo and redo: after each, the patched text is the
// document's text.
TEST_F(KelvoEditorContainerTest, thePatchedTextSurvivesRandomEditing) {
    QRandomGenerator random(23);
    const QList<QString> pastes = {"x", "\r\n", "a\rb", "\u2028", "\n\n", "\U0001F600", "(\r\n)"};
    container->setText(QStringLiteral("ab\r\ncd\ref\u2028gh\nij"));
    for (int step = 0; step < 400; ++step) {
        const int end = document().characterCount() - 1;
        QTextCursor cursor = view().textCursor();
        switch (random.bounded(10)) {
        case 0:
            cursor.setPosition(random.bounded(end + 1));
            cursor.setPosition(random.bounded(end + 1), QTextCursor::KeepAnchor);
            view().setTextCursor(cursor);
            break;
        case 1:
            press(Qt::Key_Return);
            break;
        case 2:
            press(Qt::Key_Backspace);
            break;
        case 3:
            press(Qt::Key_Delete);
            break;
        case 4:
            QGuiApplication::clipboard()->setText(pastes.at(random.bounded(int(pastes.size()))));
            view().paste();
            break;
        case 5:
            view().undo();
            break;
        case 6:
            view().redo();
            break;
        case 7: {
            const Qt::Key chords[] = {Qt::Key_D, Qt::Key_Slash, Qt::Key_BracketLeft, Qt::Key_BracketRight};
            press(chords[random.bounded(4)], Qt::ControlModifier);
            break;
        }
        case 8:
            press(Qt::Key_BraceLeft);
            break;
        default:
            press(Qt::Key_A);
        }
        ASSERT_EQ(container->text(), LineBreakBridge::text(document())) << "step " << step;
    }
}

// An edit beside a lone CR changes how the line feeds of the empty lines after it are written
// (as CRs, so that none joins the CR): the patched text follows, also when the edit takes
// the text's last lone CR away, and through Undo and Redo.
TEST_F(KelvoEditorContainerTest, thePatchedTextFollowsBreaksAnEditSetsApart) {
    const QString original = "a\rX\n\nb";
    load(original, 2);
    press(Qt::Key_Delete); // "a" CR, two empty lines, "b"
    EXPECT_EQ(container->text(), "a\r\r\rb");
    expectTextInStep();
    QTextCursor cursor(&document());
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor); // "a" and the only lone CR
    view().setTextCursor(cursor);
    press(Qt::Key_Delete);
    EXPECT_EQ(container->text(), "\n\nb");
    expectTextInStep();
    view().undo();
    EXPECT_EQ(container->text(), "a\r\r\rb");
    expectTextInStep();
    view().undo();
    EXPECT_EQ(container->text(), original);
    expectTextInStep();
    view().redo();
    view().redo();
    EXPECT_EQ(container->text(), "\n\nb");
    expectTextInStep();
}

TEST_F(KelvoEditorContainerTest, aOneMegabyteLineIsEditedInPlace) {
    const QString line(1'000'000, u'a');
    const QString original = QStringLiteral("{\r\n") + line + QStringLiteral("\r\nend");
    load(original, 3 + 500'000); // the middle of the long line
    press(Qt::Key_X);
    QString expected = original;
    expected.insert(4 + 500'000, u'x');
    EXPECT_EQ(container->text(), expected);
    expectTextInStep();
    press(Qt::Key_ParenLeft);
    press(Qt::Key_ParenRight);
    expectTextInStep();
    EXPECT_EQ(container->text().mid(3 + 500'000, 6), "ax()aa");
    while (document().isUndoAvailable())
        view().undo();
    EXPECT_EQ(container->text().toUtf8(), original.toUtf8());
    expectTextInStep();
}

TEST_F(KelvoEditorContainerTest, aGoneTextViewLeavesAContainerThatDoesNothing) {
    container->show();
    load("fo", 2);
    QTest::keyClick(&view(), Qt::Key_R);
    container->autoCompleteManager()->triggerCompletion(Language::swift);
    ASSERT_TRUE(container->autoCompleteManager()->isVisible());
    delete container->textView();
    EXPECT_EQ(container->textView(), nullptr);
    container->setText("x");
    container->setTheme(EditorTheme::githubLight());
    container->setCurrentLanguage(Language::python);
    container->setShowLineNumbers(false);
    container->resize(300, 300);
    container->lineNumberView()->grab();
    EXPECT_EQ(container->documentPosition(5), 0);
    container.reset();
}

// What one keystroke costs.
struct Work {
    qint64 copied = 0;  // characters of the user's text copied or compared
    qint64 scanned = 0; // characters the bracket search walked over
    qint64 coloured = 0;
    int delegateCalls = 0;
    bool operator==(const Work&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Work& w) {
        return out << "copied " << w.copied << ", scanned " << w.scanned << ", coloured " << w.coloured
                   << ", delegate calls " << w.delegateCalls;
    }
};

// A keystroke's work is the edit's and the line's: the same in a text of 100,000 lines as in
// one of 100. Counted, not timed.
TEST_F(KelvoEditorContainerTest, aKeystrokeCostsTheSameInAHundredThousandLines) {
    container->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
    LinkedTextView scanner;
    const auto measure = [&](int lines) {
        QString text;
        for (int n = 0; n < lines; ++n)
            text += QStringLiteral("    let value = compute(%1) // item\r\n").arg(n % 10);
        container->setText(text);
        scanner.load(text);
        // After "compute(" of the middle line.
        const QTextBlock line = document().findBlockByNumber(lines / 2);
        QTextCursor cursor(line);
        cursor.setPosition(line.position() + 24);
        view().setTextCursor(cursor);
        QTextCursor scanned(scanner.view->document()->findBlockByNumber(lines / 2));
        scanned.setPosition(scanned.position() + 27); // after "compute(n) "
        scanner.view->setTextCursor(scanned);
        QCoreApplication::processEvents();
        const auto now = [&] {
            return Work{container->charactersCopied(), scanner.view->bracketCharactersScanned(),
                        container->highlighter().blocksExamined(), recorder.changes};
        };
        const Work before = now();
        press(Qt::Key_F);
        press(Qt::Key_ParenRight); // "compute(f)"
        press(Qt::Key_Backspace);
        press(Qt::Key_Return);
        press(Qt::Key_Tab);
        // A KelvoTextView's bracket mark walks from the caret to the match only.
        QTest::keyClick(scanner.view.get(), Qt::Key_Left);
        EXPECT_TRUE(scanner.view->matchingBracketPosition().has_value());
        QCoreApplication::processEvents();
        const Work after = now();
        expectTextInStep();
        return Work{after.copied - before.copied, after.scanned - before.scanned,
                    after.coloured - before.coloured, after.delegateCalls - before.delegateCalls};
    };
    const Work small = measure(100);
    const Work large = measure(100'000);
    EXPECT_EQ(large, small);
    EXPECT_EQ(large.delegateCalls, 5);
    EXPECT_LE(large.copied, 200); // the characters of the edits themselves
    EXPECT_GT(large.scanned, 0);
    EXPECT_LE(large.scanned, 30);
    EXPECT_EQ(large.coloured, 0);
}

// Selecting every occurrence searches the text the container keeps: nothing is read back
// from the document, however long the text.
TEST_F(KelvoEditorContainerTest, allOccurrencesReadNoTextBackFromTheDocument) {
    QString text;
    for (int n = 0; n < 20'000; ++n)
        text += QStringLiteral("let value%1 = foo(%1)\r\n").arg(n);
    load(text, 0);
    QTextCursor foo = view().textCursor();
    foo.setPosition(document().findBlockByNumber(3).position() + 12 + 1);
    foo.setPosition(foo.position() + 3, QTextCursor::KeepAnchor);
    view().setTextCursor(foo);
    ASSERT_EQ(foo.selectedText(), "foo");
    const qint64 copied = container->charactersCopied();
    ASSERT_EQ(container->selectionManager()->selectAllOccurrences(), 20'000);
    const QList<Range> hits = container->selectionManager()->selectedRanges();
    EXPECT_EQ(container->selectionManager()->charactersRead(), 0);
    EXPECT_LE(container->charactersCopied() - copied, 3);
    // CR LF breaks: the last hit is where the document has it.
    const QTextBlock last = document().lastBlock().previous();
    EXPECT_EQ(hits.last().position, last.position() + last.text().indexOf("foo"));
}

} // namespace
