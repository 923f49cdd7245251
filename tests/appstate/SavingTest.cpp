/*
 * Tests saving through the app state fixture: each test opens or creates a document, edits it,
 * calls one of the save methods, then checks the bytes on disk, the modified mark, the URL, the
 * recent-files list, the messages gathered in printed and how often the fake save panel appeared.
 * Save panels take their answers from panels.saveAnswers, and a panel with no answer queued is
 * treated as cancelled. Failures are forced by putting a folder where the file was, or by naming a
 * folder that does not exist.
 */
#include "AppStateFixture.h"

#include <QDir>
#include <QFileInfo>

namespace {

TEST_F(AppStateTest, saveWritesUTF8AndClearsTheModifiedMark) {
    state->openFile(makeFile("a.txt", "old"));
    const DocumentPtr doc = state->currentDocument();
    // Non-ASCII text with a CRLF ending; the expected bytes below are its plain UTF-8 form with
    // the CRLF kept, so nothing is converted on the way out.
    doc->setContent(QString::fromUtf8("new é 😀\r\n"));
    state->saveCurrentDocument();
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(kelvotest::readFile(path("a.txt")), QByteArray("new \xC3\xA9 \xF0\x9F\x98\x80\r\n"));
    // One entry in the recent list after a successful save. A file-backed save shows no panel and
    // prints nothing.
    EXPECT_EQ(state->recentFiles().size(), 1);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(panels.savePanelsShown, 0);
}

TEST_F(AppStateTest, aFailedSaveKeepsTheDocumentModifiedAndPrintsWhy) {
    state->openFile(makeFile("a.txt", "old"));
    const DocumentPtr doc = state->currentDocument();
    doc->setContent("new");
    // The file's place is taken by a folder: the write cannot replace it.
    QFile::remove(path("a.txt"));
    // mkpath creates both a.txt and a.txt/inside, so the path is a non-empty folder that a file
    // write cannot take over.
    QDir(dir.path()).mkpath("a.txt/inside");
    state->saveCurrentDocument();
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->fileURL(), url("a.txt"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("Error saving: "));
    // The message must carry a reason after the prefix, not the prefix alone.
    EXPECT_GT(printed[0].size(), QString("Error saving: ").size());
    // The failed write must leave the folder in its way untouched.
    EXPECT_TRUE(QFileInfo(path("a.txt/inside")).isDir());
}

TEST_F(AppStateTest, saveOfAnUntitledDocumentAsksWhereToSave) {
    state->createNewTab();
    state->currentDocument()->setContent("text");
    // No answer is queued, so the panel counts as dismissed and the document stays untitled and
    // modified.
    state->saveCurrentDocument(); // cancelled
    EXPECT_EQ(panels.savePanelsShown, 1);
    EXPECT_TRUE(state->currentDocument()->isModified());
    EXPECT_TRUE(state->currentDocument()->fileURL().isEmpty());

    panels.saveAnswers = {url("new.py")};
    state->saveCurrentDocument();
    EXPECT_EQ(kelvotest::readFile(path("new.py")), "text");
    EXPECT_EQ(state->currentDocument()->fileURL(), url("new.py"));
    // The language is derived from the new .py name because none was set explicitly.
    EXPECT_EQ(state->currentDocument()->language(), Language::python);
}

TEST_F(AppStateTest, saveAsAlwaysShowsThePanelAndFollowsTheNewName) {
    state->openFile(makeFile("a.txt", "a"));
    const DocumentPtr doc = state->currentDocument();
    doc->setContent("changed");

    state->saveCurrentDocumentAs(); // cancelled: nothing changes
    EXPECT_EQ(panels.savePanelsShown, 1);
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->fileURL(), url("a.txt"));

    panels.saveAnswers = {url("b.js")};
    state->saveCurrentDocumentAs();
    EXPECT_EQ(doc->fileURL(), url("b.js"));
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(doc->title(), "b.js");
    EXPECT_EQ(doc->language(), Language::javascript);
    EXPECT_EQ(kelvotest::readFile(path("b.js")), "changed");
    // The old file keeps its content, because save-as writes only under the new name.
    EXPECT_EQ(kelvotest::readFile(path("a.txt")), "a");
    // The new name goes to the front of the recent list, ahead of a.txt.
    EXPECT_EQ(state->recentFiles(), (QList<QUrl>{url("b.js"), url("a.txt")}));

    // An explicit language stays.
    state->openSnippet("x", Language::ruby, std::nullopt);
    // c.txt alone would derive plain text, so the ruby chosen when the snippet opened has to win.
    panels.saveAnswers = {url("c.txt")};
    state->saveCurrentDocumentAs();
    EXPECT_EQ(state->currentDocument()->language(), Language::ruby);
}

TEST_F(AppStateTest, aFailedSaveAsChangesNothing) {
    state->createNewTab();
    state->currentDocument()->setContent("text");
    // The folder does not exist, so the write fails and nothing is created.
    panels.saveAnswers = {url("no-such-folder/x.txt")};
    state->saveCurrentDocumentAs();
    EXPECT_TRUE(state->currentDocument()->fileURL().isEmpty());
    EXPECT_TRUE(state->currentDocument()->isModified());
    // A save that never happened adds nothing to the recent list.
    EXPECT_TRUE(state->recentFiles().isEmpty());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("Error saving: "));
}

TEST_F(AppStateTest, saveAllWritesFileBackedDocumentsAndReportsFailures) {
    state->openFile(makeFile("good.txt", "g"));
    state->openFile(makeFile("bad.txt", "b"));
    state->createNewTab();
    // Every document is edited, the untitled one included, so each of save-all's three outcomes
    // can be seen.
    for (const DocumentPtr& doc : state->documents())
        doc->setContent(doc->content() + " edited");
    QFile::remove(path("bad.txt"));
    QDir(dir.path()).mkpath("bad.txt/inside");

    state->saveAllDocuments();
    // Save-all skips the untitled document instead of asking where to put it.
    EXPECT_EQ(panels.savePanelsShown, 0);
    EXPECT_EQ(kelvotest::readFile(path("good.txt")), "g edited");
    EXPECT_FALSE(state->documents()[0]->isModified());
    // The failed write keeps its mark and says why; the untitled one is left alone.
    EXPECT_TRUE(state->documents()[1]->isModified());
    EXPECT_TRUE(state->documents()[2]->isModified());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("Error saving: "));
}

} // namespace

// The save panel has four filters in this order. The source-code filter lists code extensions but
// leaves *.json to its own entry.
TEST(DialogFilePanels, saveOffersPlainTextSourceCodeJSONAndXML) {
    const QStringList filters = DialogFilePanels::saveNameFilters();
    ASSERT_EQ(filters.size(), 4);
    EXPECT_TRUE(filters[0].startsWith("Plain Text ("));
    EXPECT_TRUE(filters[1].startsWith("Source Code ("));
    EXPECT_TRUE(filters[1].contains("*.py") && filters[1].contains("*.cpp") &&
                !filters[1].contains("*.json"));
    EXPECT_EQ(filters[2], "JSON (*.json)");
    EXPECT_EQ(filters[3], "XML (*.xml)");
}
