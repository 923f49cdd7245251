/*
 * Tests the autocomplete manager attached to an editor view: a fixture loads marked text, where
 * '|' is the caret, triggers completion for a language and sends key events whose return value
 * says whether the list took the key. The checks cover accepting in one undo step, snippets with
 * default placeholders, keys while hidden or shown under any modifiers, hiding on an empty or
 * unmatched word, doing nothing for a stale word, a very long word, a destroyed view, and the
 * pop-up window's focus flags, size, shadow, placement and row clicks.
 */
#include "Core/Editor/Extended/AutoCompleteManager.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/Extended/AutoCompleteView.h"
#include "Core/Editor/Extended/CompletionRow.h"
#include "Core/Editor/LineBreakBridge.h"
#include "editor/EditorMarkup.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AutoCompleteManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // The view lives on the heap so a test can destroy it while the manager still exists.
        view = std::make_unique<EditorTextView>();
        view->resize(600, 300);
        manager = std::make_unique<AutoCompleteManager>(view.get());
    }

    // Loads the marked text and triggers completion at its caret.
    void typed(const QString& marked, Language language = Language::swift) {
        // The document gets the markup's plain text first; place then puts the caret where the '|'
        // was.
        LineBreakBridge::load(*view->document(), markup::parse(marked).text);
        markup::place(*view, marked);
        manager->triggerCompletion(language);
    }

    bool press(Qt::Key key) {
        // No modifiers here; the modifier cases build their own events.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        return manager->handleKeyEvent(&event);
    }

    // The user's text with '|' at the view's caret.
    QString state() { return markup::render(*view, LineBreakBridge::text(*view->document())); }

    std::unique_ptr<EditorTextView> view;
    std::unique_ptr<AutoCompleteManager> manager;
};

TEST_F(AutoCompleteManagerTest, acceptingReplacesTheWordInOneUndoStep) {
    // In Swift "gu" offers two rows; Return accepts the first, the keyword "guard".
    typed("x gu|");
    ASSERT_TRUE(manager->isVisible());
    ASSERT_EQ(manager->suggestions().size(), 2);
    // true means the list consumed the key, so the editor never sees it.
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_EQ(state(), "x guard|");
    EXPECT_FALSE(manager->isVisible());
    view->undo();
    EXPECT_EQ(state(), "x gu|");
}

TEST_F(AutoCompleteManagerTest, snippetsInsertTheirDefaults) {
    typed("func|");
    // Down selects the second row, a snippet, whose placeholders are inserted as their default
    // text.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(state(), "func name(params) -> ReturnType {\n    \n}|");

    typed("print|", Language::python);
    press(Qt::Key_Down);
    // Tab accepts as well as Return.
    press(Qt::Key_Tab);
    EXPECT_EQ(state(), "print(\"\")|");

    typed("a\r\nprint|\r\nb", Language::python);
    // Backtab leaves the keyword itself, so "print" and the CR LF breaks around it stay as they
    // were.
    press(Qt::Key_Backtab);
    EXPECT_EQ(state(), "a\r\nprint|\r\nb"); // the keyword; other lines keep their breaks
}

TEST_F(AutoCompleteManagerTest, keysWhileHiddenOrShown) {
    typed("zzz|");
    EXPECT_FALSE(manager->isVisible());
    // With no match the list is hidden and Return is not consumed, so it stays the editor's.
    EXPECT_FALSE(press(Qt::Key_Return));

    typed("f|");
    ASSERT_EQ(manager->suggestions().size(), 9);
    EXPECT_TRUE(press(Qt::Key_Up));
    // Up on the first row stays at 0; the list does not wrap.
    EXPECT_EQ(manager->selectedIndex(), 0);
    for (int i = 0; i < 20; ++i)
        press(Qt::Key_Down);
    // Twenty Downs stop at the last of the nine rows, index 8.
    EXPECT_EQ(manager->selectedIndex(), 8);
    // Left is not one of the list's keys, even while it is shown.
    EXPECT_FALSE(press(Qt::Key_Left));
    // Held modifiers do not take the list's keys away from it.
    QKeyEvent ctrlAltUp(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(manager->handleKeyEvent(&ctrlAltUp));
    // Ctrl+Alt+Up moves from 8 to 7, just as a plain Up would.
    EXPECT_EQ(manager->selectedIndex(), 7);
    QKeyEvent shiftEscape(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier | Qt::MetaModifier);
    EXPECT_TRUE(manager->handleKeyEvent(&shiftEscape));
    EXPECT_FALSE(manager->isVisible());
    typed("f|");
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(manager->isVisible());
    // Escape hides the list without touching the text.
    EXPECT_EQ(state(), "f|");
}

TEST_F(AutoCompleteManagerTest, theListTakesItsKeysWhateverModifiersAreHeld) {
    const Qt::KeyboardModifiers held[] = {Qt::ControlModifier, Qt::AltModifier,
                                          Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
                                          Qt::MetaModifier};
    // Each modifier set gets a fresh "x gu" state.
    for (const Qt::KeyboardModifiers modifiers : held) {
        SCOPED_TRACE(int(modifiers));
        typed("x gu|");
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, modifiers);
        EXPECT_TRUE(manager->handleKeyEvent(&down));
        EXPECT_EQ(manager->selectedIndex(), 1);
        QKeyEvent accept(QEvent::KeyPress, Qt::Key_Return, modifiers);
        EXPECT_TRUE(manager->handleKeyEvent(&accept));
        EXPECT_EQ(state(), "x guard condition else {\n    return\n}|"); // the snippet, the second row
        EXPECT_FALSE(manager->isVisible());
        // Hidden, the keys are not the list's.
        EXPECT_FALSE(manager->handleKeyEvent(&down));
    }
}

TEST_F(AutoCompleteManagerTest, emptyWordOrNoMatchHides) {
    typed("fo|");
    ASSERT_TRUE(manager->isVisible());
    typed("console.|", Language::javascript);
    // A word that ends in a dot is empty, so nothing is shown.
    EXPECT_FALSE(manager->isVisible());
    typed("x @Pub|");
    ASSERT_TRUE(manager->isVisible());
    // A leading '@' counts as part of the word.
    EXPECT_EQ(manager->currentWord(), "@Pub");
    EXPECT_EQ(manager->suggestions().first().text, "@Published");
}

TEST_F(AutoCompleteManagerTest, aStaleWordInsertsNothing) {
    typed("fo bar|");
    // The list is shown for "fo" at the start of the text.
    typed("fo| bar"); // shown for "fo"
    ASSERT_TRUE(manager->isVisible());
    markup::place(*view, "fo bar|"); // a click elsewhere
    // The caret has moved away from the word, so Return is consumed, inserts nothing and hides the
    // list.
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_EQ(state(), "fo bar|");
    EXPECT_FALSE(manager->isVisible());

    typed("fo|");
    // The typed "x" makes the word at the caret "fox", not the "fo" the list was shown for.
    view->textCursor().insertText("x"); // the word changed without a new trigger
    markup::place(*view, "fox|");
    press(Qt::Key_Return);
    EXPECT_EQ(LineBreakBridge::text(*view->document()), "fox");

    typed("afo|");
    {
        // The same text, but the word is now part of a longer one before it.
        QTextCursor cursor(view->document());
        cursor.setPosition(0);
        // A "z" before the word makes the word at the caret "zafo", which starts elsewhere, so
        // accepting changes nothing.
        cursor.insertText("z");
    }
    markup::place(*view, "zafo|");
    press(Qt::Key_Return);
    EXPECT_EQ(LineBreakBridge::text(*view->document()), "zafo");
}

TEST_F(AutoCompleteManagerTest, aLongWordIsNotWalkedAndOffersNothing) {
    // One million 'f' characters before the caret; the manager neither shows the list nor walks
    // the whole word.
    typed(QString(1'000'000, u'f') + u'|');
    EXPECT_FALSE(manager->isVisible());
}

TEST_F(AutoCompleteManagerTest, aGoneTextViewTurnsEverythingIntoNothing) {
    typed("fo|");
    ASSERT_TRUE(manager->isVisible());
    view.reset();
    // Once the view is gone, accepting and triggering do nothing and textView reports null.
    manager->confirmSelection();
    manager->triggerCompletion(Language::swift);
    EXPECT_EQ(manager->textView(), nullptr);
}

TEST_F(AutoCompleteManagerTest, popUpNeverTakesTheKeyboardAndFollowsTheSelection) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->setFocus();
    typed("f|");
    QWidget* window = manager->completionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Both flags keep the pop-up from taking focus away from the editor when shown.
    EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    auto* list = AutoCompleteView::listOf(*window);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), QSize(300, 200)); // nine rows of 28 are cut at 200
    // The shadow's room all round the list.
    EXPECT_EQ(window->size(), QSize(320, 220));
    EXPECT_EQ(list->geometry().topLeft(), QPoint(10, 10));
    {
        // The shadow darkens the room round the list, fading out; the selected first row is
        // cut by the list's rounded corner.
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const int middle = shot.height() / 2;
        // At x = 8, near the list, the shadow is darker than at x = 2, further out, and the
        // window's corner is fully transparent.
        EXPECT_GT(qAlpha(shot.pixel(8, middle)), 40);
        EXPECT_GT(qAlpha(shot.pixel(8, middle)), qAlpha(shot.pixel(2, middle)));
        EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);
        EXPECT_LT(qBlue(shot.pixel(10, 10)), 40); // only the black shadow, no accent
        // The list's own corner pixel is partly transparent, cut by its rounding, while (18, 18)
        // inside it is opaque.
        EXPECT_LT(qAlpha(shot.pixel(10, 10)), 255);
        EXPECT_EQ(qAlpha(shot.pixel(18, 18)), 255);
    }
    ASSERT_EQ(list->rows().size(), 9);
    EXPECT_TRUE(list->rows().at(0)->isSelected());
    press(Qt::Key_Down);
    EXPECT_FALSE(list->rows().at(0)->isSelected());
    EXPECT_TRUE(list->rows().at(1)->isSelected());

    typed("gu|");
    EXPECT_EQ(manager->completionWindow(), window); // made once
    // Two rows of 28 give 56.
    EXPECT_EQ(list->height(), 56);
    const QTextCursor wordStart(view->document()); // "gu" starts the text
    const QPoint under = view->viewport()->mapToGlobal(view->cursorRect(wordStart).bottomLeft());
    // The list's top sits below the word's bottom-left by half of the 144 px by which its 56 fall
    // short of 200, that is 72.
    EXPECT_EQ(list->mapToGlobal(QPoint(0, 0)), under + QPoint(0, (200 - 56) / 2));

    // A click on a row chooses it.
    QTest::mouseClick(list->rows().at(1), Qt::LeftButton);
    EXPECT_EQ(state(), "guard condition else {\n    return\n}|");
    EXPECT_FALSE(window->isVisible());
}

} // namespace
