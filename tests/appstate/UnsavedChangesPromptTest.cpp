/*
 * Tests UnsavedChangesPrompt's close operations on a fixture app state. Each call asks the fake
 * panels about modified documents only, takes the answers from panels.saveChangesAnswers in turn,
 * records each asked name in panels.askedAbout and returns whether the tabs were closed. After
 * every call the tests check the questions asked, the number of tabs left and what is on disk.
 */
#include "App/UnsavedChangesPrompt.h"
#include "AppStateFixture.h"

namespace {

using Answer = UnsavedChangesAnswer;

class UnsavedChangesPromptTest : public AppStateTest {
protected:
    // Three tabs: a.txt modified, b.txt unmodified, an untitled modified one.
    void openThree() {
        state->openFile(makeFile("a.txt", "a"));
        state->currentDocument()->setContent("a edited");
        state->openFile(makeFile("b.txt", "b"));
        state->createNewTab();
        state->currentDocument()->setContent("new");
    }
};

TEST_F(UnsavedChangesPromptTest, closeTabAsksOnlyAboutModifiedDocuments) {
    openThree();
    // Index 1 is the unmodified b.txt, so it closes without a question.
    EXPECT_TRUE(UnsavedChangesPrompt::closeTab(*state, 1));
    EXPECT_TRUE(panels.askedAbout.isEmpty());
    EXPECT_EQ(state->documents().size(), 2);
}

TEST_F(UnsavedChangesPromptTest, eachAnswerDoesWhatItSays) {
    struct Case {
        const char* name;
        Answer answer;
        bool closed;
        QByteArray onDisk;
    };
    const Case cases[] = {
        {"cancelKeepsEverything", Answer::cancel, false, "a"},
        {"dontSaveClosesWithoutWriting", Answer::dontSave, true, "a"},
        {"saveWritesThenCloses", Answer::save, true, "a edited"},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh tabs and an empty record of questions, so answers and tabs
        // from an earlier case cannot leak into it.
        state->closeAllTabs();
        panels.askedAbout.clear();
        openThree();
        panels.saveChangesAnswers = {c.answer};
        EXPECT_EQ(UnsavedChangesPrompt::closeTab(*state, 0), c.closed) << c.name;
        EXPECT_EQ(panels.askedAbout, QStringList{"a.txt"}) << c.name;
        EXPECT_EQ(state->documents().size(), c.closed ? 2 : 3) << c.name;
        // Only save writes; cancel and don't-save both leave the original "a" on disk.
        EXPECT_EQ(kelvotest::readFile(path("a.txt")), c.onDisk) << c.name;
    }
}

TEST_F(UnsavedChangesPromptTest, aSaveThatDoesNotHappenKeepsTheTab) {
    openThree();
    // Save for the untitled document, then cancel its save panel.
    panels.saveChangesAnswers = {Answer::save};
    // Save on an untitled document opens a save panel. With no save answer queued it is cancelled,
    // so closeTab returns false.
    EXPECT_FALSE(UnsavedChangesPrompt::closeTab(*state, 2));
    EXPECT_EQ(panels.savePanelsShown, 1);
    EXPECT_EQ(state->documents().size(), 3);
}

TEST_F(UnsavedChangesPromptTest, closeAllStopsAtTheFirstCancel) {
    openThree();
    panels.saveChangesAnswers = {Answer::save, Answer::cancel};
    // b.txt is not asked about. a.txt is saved and the untitled one is then cancelled, so all
    // three tabs stay even though a.txt was written.
    EXPECT_FALSE(UnsavedChangesPrompt::closeAllTabs(*state));
    EXPECT_EQ(panels.askedAbout, (QStringList{"a.txt", "Untitled"}));
    EXPECT_EQ(state->documents().size(), 3);
    EXPECT_EQ(kelvotest::readFile(path("a.txt")), "a edited");

    panels.saveChangesAnswers = {Answer::dontSave};
    // a.txt is no longer modified after the first pass, so the single answer goes to the untitled
    // document.
    EXPECT_TRUE(UnsavedChangesPrompt::closeAllTabs(*state));
    EXPECT_TRUE(state->documents().isEmpty());
}

TEST_F(UnsavedChangesPromptTest, closeOthersDoesNotAskAboutTheKeptTab) {
    openThree();
    const DocumentPtr kept = state->documents()[2];
    panels.saveChangesAnswers = {Answer::dontSave};
    // Tab 2, the untitled one, is kept and b.txt is unmodified, so only a.txt is asked about.
    EXPECT_TRUE(UnsavedChangesPrompt::closeOtherTabs(*state, 2));
    EXPECT_EQ(panels.askedAbout, QStringList{"a.txt"});
    EXPECT_EQ(state->documents(), QList<DocumentPtr>{kept});
}

} // namespace
