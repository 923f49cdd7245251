// Closing the main window and quitting ask about modified documents first; closing quits.
#include "Views/MainWindow.h"
#include "TestState.h"
#include "Views/FocusedTextEditing.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using kelvotest::TestState;
using Answer = UnsavedChangesAnswer;

namespace {

// Counts quit requests instead of ending the application. The window is declared after the test
// state, so it is built from that state and destroyed before it.
struct Fixture {
    TestState t;
    int quits = 0;
    MainWindow window{t.state, {}};
    Fixture() {
        window.setQuitHandler([this] { ++quits; });
        window.show();
    }
    // Leaves two modified documents: a.txt with edited content, and an untitled one holding "b".
    void twoModifiedDocuments() {
        t.state.openFile(t.file("a.txt", "a"));
        t.state.currentDocument()->setContent("a changed");
        t.untitled("b");
    }
};

} // namespace

TEST(MainWindow, isTheMainWindow) {
    Fixture f;
    EXPECT_EQ(f.window.objectName(), "main");
    EXPECT_EQ(f.window.windowTitle(), "KelvoStudio");
}

// Answers are used in the order the documents are asked about: Don't Save for a.txt, then Cancel
// for Untitled.
TEST(MainWindow, cancelWhileClosingKeepsEverything) {
    Fixture f;
    f.twoModifiedDocuments();
    f.t.panels.answers = {Answer::dontSave, Answer::cancel};
    // close() returns false when the close is refused.
    EXPECT_FALSE(f.window.close());
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_EQ(f.t.state.documents().size(), 2);
    // Answering Don't Save before a Cancel keeps the edit and its modified state.
    EXPECT_TRUE(f.t.state.documents()[0]->isModified());
    EXPECT_EQ(f.t.panels.asked, QStringList({"a.txt", "Untitled"}));
}

// Closing the main window quits, after the same questions as Quit.
TEST(MainWindow, closingAfterTheAnswersQuits) {
    Fixture f;
    f.twoModifiedDocuments();
    // Save writes a.txt to disk, and Don't Save lets the untitled document go.
    f.t.panels.answers = {Answer::save, Answer::dontSave};
    EXPECT_TRUE(f.window.close());
    // The file now holds the edited text.
    EXPECT_EQ(kelvotest::readFile(f.t.dir.path() + "/a.txt"), QByteArray("a changed"));
    EXPECT_EQ(f.t.panels.asked, QStringList({"a.txt", "Untitled"}));
    // The quit handler runs exactly once.
    EXPECT_EQ(f.quits, 1);
}

TEST(MainWindow, unmodifiedDocumentsCloseWithoutAQuestion) {
    Fixture f;
    f.t.state.openFile(f.t.file("clean.txt"));
    EXPECT_TRUE(f.window.close());
    // A document with no changes triggers no question.
    EXPECT_TRUE(f.t.panels.asked.isEmpty());
}

TEST(MainWindow, quitAsksAndCancelKeepsRunning) {
    struct Case {
        const char* name;
        QList<Answer> answers;
        bool savePanelChoosesAFile;
        int quits;
    };
    // The untitled document has no file, so Save opens the save panel. Quitting goes ahead only if
    // that panel returns a location, which is the difference between the two saveUntitled cases.
    const Case cases[] = {
        {"cancel", {Answer::cancel}, false, 0},
        {"dontSaveThenCancel", {Answer::dontSave, Answer::cancel}, false, 0},
        {"saveUntitled_panelCancelled", {Answer::dontSave, Answer::save}, false, 0},
        {"saveUntitled_saved", {Answer::dontSave, Answer::save}, true, 1},
        {"dontSaveBoth", {Answer::dontSave, Answer::dontSave}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.twoModifiedDocuments();
        f.t.panels.answers = c.answers;
        // A save location is set only for the case where the save panel chooses a file.
        if (c.savePanelChoosesAFile)
            f.t.panels.saveLocation = QUrl::fromLocalFile(f.t.dir.path() + "/b.txt");
        f.window.requestQuit();
        EXPECT_EQ(f.quits, c.quits);
        EXPECT_EQ(f.t.state.documents().size(), 2); // quitting closes nothing itself
        // Once quitting goes ahead, the window closes without asking again.
        if (c.quits) {
            // The record of questions is cleared so that any question asked by the second close
            // would show.
            f.t.panels.asked.clear();
            EXPECT_TRUE(f.window.close());
            EXPECT_TRUE(f.t.panels.asked.isEmpty());
        } else {
            EXPECT_TRUE(f.window.isVisible());
        }
    }
}

// The same edit sequence runs on a QLineEdit and on a QPlainTextEdit.
TEST(FocusedTextEditing, actsOnTheFocusedTextWidget) {
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain);
        QWidget window;
        QLineEdit line(&window);
        QPlainTextEdit text(&window);
        // The cast gives both branches of the conditional one pointer type.
        QWidget* target = plain ? static_cast<QWidget*>(&text) : &line;
        auto contents = [&] { return plain ? text.toPlainText() : line.text(); };
        if (plain)
            text.setPlainText("hello");
        else
            line.setText("hello");

        EXPECT_TRUE(FocusedTextEditing::perform(EditAction::selectAll, target));
        EXPECT_TRUE(FocusedTextEditing::perform(EditAction::cut, target));
        EXPECT_EQ(contents(), "");
        // Two pastes of the cut "hello" give "hellohello".
        EXPECT_TRUE(FocusedTextEditing::perform(EditAction::paste, target));
        EXPECT_TRUE(FocusedTextEditing::perform(EditAction::paste, target));
        EXPECT_EQ(contents(), "hellohello");
        // Undo removes only the second paste; Redo brings it back.
        EXPECT_TRUE(FocusedTextEditing::perform(EditAction::undo, target));
        EXPECT_EQ(contents(), "hello");
        EXPECT_TRUE(FocusedTextEditing::perform(EditAction::redo, target));
        EXPECT_EQ(contents(), "hellohello");
        EXPECT_TRUE(FocusedTextEditing::perform(EditAction::copy, target));
    }
    QWidget notText;
    // A widget that is not a text widget, and a null target, both return false.
    EXPECT_FALSE(FocusedTextEditing::perform(EditAction::paste, &notText));
    EXPECT_FALSE(FocusedTextEditing::perform(EditAction::paste, nullptr));
}
