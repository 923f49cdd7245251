/*
 * Drives AppState through the AppStateTest fixture, where each test has a fresh state, its own
 * preferences file and folder, scripted file panels, and captured standard-output and system-log
 * lines. The tests cover starting values, which setters signal, how the current index is guarded,
 * opening snippets and files and the ways an open fails, closing tabs, the open panel, and the
 * format, sort and case commands. Several of them save and then read the file back, so what they
 * check is the bytes on disk, line breaks included, and not only the document's text.
 */
#include "AppStateFixture.h"
#include "Features/Runner/CodeRunner.h"
#include "Features/SourceControl/GitService.h"
#include "Services/NotificationHub.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// With no documents the index is still 0; the code runner and git service are QObject children of
// the state.
TEST_F(AppStateTest, startsWithItsDefaults) {
    EXPECT_TRUE(state->documents().isEmpty());
    EXPECT_EQ(state->currentDocumentIndex(), 0);
    EXPECT_EQ(state->currentDocument(), nullptr);
    EXPECT_TRUE(state->recentFiles().isEmpty());
    EXPECT_TRUE(state->showSidebar());
    EXPECT_TRUE(state->showMinimap());
    EXPECT_FALSE(state->showBottomPanel());
    EXPECT_FALSE(state->showSearch());
    EXPECT_FALSE(state->showQuickOpen());
    EXPECT_FALSE(state->showGoToLine());
    EXPECT_FALSE(state->showCloneDialog());
    EXPECT_EQ(state->searchMode(), SearchMode::find);
    EXPECT_EQ(state->bottomPanelTab(), BottomPanelTab::terminal);
    EXPECT_FALSE(state->currentProject().has_value());
    EXPECT_FALSE(state->codeRunner().isRunning());
    EXPECT_FALSE(state->git().repoURL().has_value());
    EXPECT_EQ(state->codeRunner().parent(), state.get());
    EXPECT_EQ(state->git().parent(), state.get());
}

// Each setter is called once with its current value and once with a new one, and the project is
// set to the same URL twice, so each spy counts exactly one signal.
TEST_F(AppStateTest, settersSignalOnlyRealChanges) {
    QSignalSpy sidebar(state.get(), &AppState::showSidebarChanged);
    QSignalSpy mode(state.get(), &AppState::searchModeChanged);
    QSignalSpy project(state.get(), &AppState::currentProjectChanged);
    QSignalSpy tab(state.get(), &AppState::bottomPanelTabChanged);
    state->setShowSidebar(true);
    state->setShowSidebar(false);
    state->setSearchMode(SearchMode::find);
    state->setSearchMode(SearchMode::project);
    state->setCurrentProject(std::nullopt);
    state->setCurrentProject(QUrl::fromLocalFile(dir.path()));
    state->setCurrentProject(QUrl::fromLocalFile(dir.path()));
    state->setBottomPanelTab(BottomPanelTab::terminal);
    state->setBottomPanelTab(BottomPanelTab::problems);
    EXPECT_EQ(sidebar.count(), 1);
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(project.count(), 1);
    EXPECT_EQ(tab.count(), 1);
}

// After two new tabs the index is 1, so all three calls change it; 2 and -1 are out of range and
// give a null current document instead of failing, yet still signal.
TEST_F(AppStateTest, currentDocumentIsGuardedAgainstAnyIndex) {
    state->createNewTab();
    state->createNewTab();
    QSignalSpy changed(state.get(), &AppState::currentDocumentChanged);
    state->setCurrentDocumentIndex(0);
    EXPECT_EQ(state->currentDocument(), state->documents()[0]);
    state->setCurrentDocumentIndex(2);
    EXPECT_EQ(state->currentDocument(), nullptr);
    state->setCurrentDocumentIndex(-1);
    EXPECT_EQ(state->currentDocument(), nullptr);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(AppStateTest, newTabAppendsAnEmptyUntitledDocumentAndSelectsIt) {
    state->openSnippet("x", Language::python, std::nullopt);
    state->createNewTab();
    ASSERT_EQ(state->documents().size(), 2);
    EXPECT_EQ(state->currentDocumentIndex(), 1);
    const DocumentPtr doc = state->currentDocument();
    EXPECT_TRUE(doc->content().isEmpty());
    EXPECT_TRUE(doc->fileURL().isEmpty());
    EXPECT_FALSE(doc->explicitLanguage().has_value());
    EXPECT_FALSE(doc->isModified());
    EXPECT_TRUE(state->recentFiles().isEmpty());
}

// The focus request is posted later, not during openSnippet; the loop waits up to 200 × 10 ms = 2
// s for it.
TEST_F(AppStateTest, openSnippetSelectsANewUntitledDocumentAndFocusesTheEditorLater) {
    int focusPosts = 0;
    QObject context;
    NotificationHub::shared().observe(NotificationName::focusEditor, &context,
                                      [&](const Notification&) { ++focusPosts; });
    LessonInfo lesson;
    lesson.slug = "intro";
    lesson.regionStart = 2;
    lesson.regionEnd = 3;
    state->openSnippet("print(1)\n", Language::python, lesson);

    const DocumentPtr doc = state->currentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->content(), "print(1)\n");
    EXPECT_EQ(doc->explicitLanguage(), Language::python);
    EXPECT_EQ(doc->lessonInfo(), lesson);
    EXPECT_FALSE(doc->isModified());
    EXPECT_TRUE(state->recentFiles().isEmpty());
    EXPECT_EQ(focusPosts, 0); // deferred, not at once
    for (int i = 0; i < 200 && focusPosts == 0; ++i)
        QTest::qWait(10);
    EXPECT_EQ(focusPosts, 1);
}

// The opened file goes into the recent list, and the system log gets three lines in this order.
TEST_F(AppStateTest, openFileLogsItsStepsAndAddsARecentFile) {
    const QUrl file = makeFile("hello world.py", "print('hi')\n");
    state->openFile(file);

    ASSERT_EQ(state->documents().size(), 1);
    const DocumentPtr doc = state->currentDocument();
    EXPECT_EQ(doc->content(), "print('hi')\n");
    EXPECT_EQ(doc->fileURL(), file);
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(state->recentFiles(), QList<QUrl>{file});
    EXPECT_EQ(logged,
              (QStringList{QString::fromUtf8("📂 openFile called with: ") + file.toString(QUrl::FullyEncoded),
                           QString::fromUtf8("  📄 Extension: py"),
                           QString::fromUtf8("  ✅ Document created with language: python")}));
    // The logged URL is fully encoded, so the space in the name appears as %20.
    EXPECT_TRUE(logged[0].endsWith("hello%20world.py"));
}

// The disk copy changes before the second open; the tab keeps "old", showing the file was not read
// again, and the recent list keeps the order it had.
TEST_F(AppStateTest, openingAnOpenFileAgainSelectsItsTabWithoutReadingIt) {
    const QUrl first = makeFile("a.txt", "old");
    const QUrl second = makeFile("b.txt", "b");
    state->openFile(first);
    state->openFile(second);
    kelvotest::writeFile(path("a.txt"), "changed on disk");
    logged.clear();

    state->openFile(first);
    EXPECT_EQ(state->documents().size(), 2);
    EXPECT_EQ(state->currentDocumentIndex(), 0);
    EXPECT_EQ(state->currentDocument()->content(), "old");
    EXPECT_EQ(state->recentFiles(), (QList<QUrl>{second, first}));
    EXPECT_EQ(logged.last(), QString::fromUtf8("  ♻️ File already open at index 0"));
}

TEST_F(AppStateTest, filesThatCannotBeReadAsUTF8DoNotOpen) {
    struct Case {
        const char* name;
        QUrl url;
        const char* reason;
    };
    QDir(dir.path()).mkdir("folder");
    const QUrl unreadable = makeFile("secret.txt", "x");
    QFile::setPermissions(path("secret.txt"), QFileDevice::Permissions());
    // Running as root (effective user 0) the cleared permissions stop nothing, so the unreadable
    // case is skipped then.
    const bool permissionsApply = geteuid() != 0;
    // Opening a pipe would wait for a writer forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.txt")).constData(), 0600), 0);
    const Case cases[] = {
        {"missing", url("missing.txt"), "doesn’t exist"},
        {"folder", url("folder"), "is a folder"},
        {"notUTF8", makeFile("latin1.txt", fixture("latin1.txt")), "not valid UTF-8"},
        {"unreadable", unreadable, "couldn’t be opened"},
        {"notALocalFile", QUrl("https://example.invalid/a.txt"), "not a local file"},
        {"pipe", url("pipe.txt"), "not a regular file"},
    };
    state->openFile(makeFile("ok.txt", "fine"));
    // Each case must leave ok.txt as the only document, still current, with one recent file, and
    // log exactly three lines whose last names the reason, curly apostrophes included.
    for (const Case& c : cases) {
        if (QByteArray(c.name) == "unreadable" && !permissionsApply)
            continue;
        logged.clear();
        state->openFile(c.url);
        EXPECT_EQ(state->documents().size(), 1) << c.name;
        EXPECT_EQ(state->currentDocumentIndex(), 0) << c.name;
        EXPECT_EQ(state->recentFiles().size(), 1) << c.name;
        ASSERT_EQ(logged.size(), 3) << c.name;
        EXPECT_TRUE(logged[2].startsWith(QString::fromUtf8("  ❌ Error opening file: "))) << c.name;
        EXPECT_TRUE(logged[2].contains(QString::fromUtf8(c.reason))) << logged[2].toStdString();
    }
}

// Adding and removing "x" leaves the text unchanged but makes the document modified, so the save
// really writes; CR LF, lone CR and mixed UTF-8 files must come back byte for byte, with nothing
// printed to standard output.
TEST_F(AppStateTest, openedFilesSaveBackByteForByte) {
    for (const QString name : {"crlf.txt", "cr.txt", "mixed-utf8.txt"}) {
        const QByteArray bytes = fixture(name);
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        state->openFile(makeFile(name, bytes));
        const DocumentPtr doc = state->currentDocument();
        ASSERT_NE(doc, nullptr);
        doc->setContent(doc->content() + "x");
        doc->setContent(doc->content().chopped(1));
        state->saveCurrentDocument();
        EXPECT_FALSE(doc->isModified());
        EXPECT_EQ(kelvotest::readFile(path(name)), bytes) << name.toStdString();
    }
    EXPECT_TRUE(printed.isEmpty());
}

// The index is kept, not the document: with three tabs and tab 1 current, closing tab 0 makes
// original[2] current. When the kept index would be past the end it moves back to the last tab,
// and an out-of-range close changes nothing.
TEST_F(AppStateTest, closeTabKeepsTheIndexUnlessItRunsPastTheEnd) {
    struct Case {
        const char* name;
        int documents;
        int current;
        int close;
        int expectedCount;
        int expectedCurrentOriginal; // position in the original list, -1: none
    };
    const Case cases[] = {
        {"thirdCurrentCloseFirst", 3, 2, 0, 2, 2}, {"secondCurrentCloseFirst", 3, 1, 0, 2, 2},
        {"closeTheCurrentLast", 3, 2, 2, 2, 1},    {"closeTheOnlyOne", 1, 0, 0, 0, -1},
        {"negativeIndex", 2, 1, -1, 2, 1},         {"indexPastTheEnd", 2, 1, 2, 2, 1},
    };
    for (const Case& c : cases) {
        // Resets to no documents so each case starts from its own count.
        state->closeAllTabs();
        for (int i = 0; i < c.documents; ++i)
            state->createNewTab();
        const QList<DocumentPtr> original = state->documents();
        state->setCurrentDocumentIndex(c.current);
        state->closeTab(c.close);
        EXPECT_EQ(state->documents().size(), c.expectedCount) << c.name;
        if (c.expectedCurrentOriginal < 0) {
            EXPECT_EQ(state->currentDocumentIndex(), 0) << c.name;
            EXPECT_EQ(state->currentDocument(), nullptr) << c.name;
        } else {
            EXPECT_EQ(state->currentDocument(), original[c.expectedCurrentOriginal]) << c.name;
        }
    }
}

TEST_F(AppStateTest, closeOthersAndCloseAll) {
    for (int i = 0; i < 3; ++i)
        state->createNewTab();
    const DocumentPtr middle = state->documents()[1];
    // Index 5 is out of range for three tabs, so nothing is closed.
    state->closeOtherTabs(5);
    EXPECT_EQ(state->documents().size(), 3);
    state->closeOtherTabs(1);
    EXPECT_EQ(state->documents(), QList<DocumentPtr>{middle});
    EXPECT_EQ(state->currentDocumentIndex(), 0);
    state->closeAllTabs();
    EXPECT_TRUE(state->documents().isEmpty());
    EXPECT_EQ(state->currentDocumentIndex(), 0);
}

// The answer mixes two folders and a file: the file opens, and the last folder, two, becomes the
// project.
TEST_F(AppStateTest, openPanelOpensFilesAndMakesTheLastFolderTheProject) {
    QDir(dir.path()).mkdir("one");
    QDir(dir.path()).mkdir("two");
    const QUrl file = makeFile("f.md", "# t");
    panels.openAnswers = {{url("one"), file, url("two")}};
    state->showOpenPanel();
    EXPECT_EQ(state->currentProject(), url("two"));
    ASSERT_EQ(state->documents().size(), 1);
    EXPECT_EQ(state->currentDocument()->fileURL(), file);

    // No scripted answer is left, so the fake panel returns an empty list; the panel counts as
    // shown, but documents and project stay.
    state->showOpenPanel(); // cancelled
    EXPECT_EQ(panels.openPanelsShown, 2);
    EXPECT_EQ(state->documents().size(), 1);
    EXPECT_EQ(state->currentProject(), url("two"));
}

// The first call has no document and must do nothing; the JSON format sorts keys and indents by 2,
// and the upper-case transform then applies to the whole text, keys included.
TEST_F(AppStateTest, formatAndTransformReplaceTheCurrentContent) {
    state->formatCurrentDocument(FormatType::json); // no document: nothing happens
    state->openSnippet("{\"b\":1,\"a\":2}", Language::json, std::nullopt);
    const DocumentPtr doc = state->currentDocument();
    state->formatCurrentDocument(FormatType::json);
    EXPECT_EQ(doc->content(), "{\n  \"a\": 2,\n  \"b\": 1\n}");
    EXPECT_TRUE(doc->isModified());
    state->transformText(TextTransform::upperCase);
    EXPECT_EQ(doc->content(), "{\n  \"A\": 2,\n  \"B\": 1\n}");

    state->openSnippet("not json", Language::json, std::nullopt);
    state->formatCurrentDocument(FormatType::json);
    // Text that is not JSON leaves the new snippet unmodified.
    EXPECT_FALSE(state->currentDocument()->isModified());
}

TEST_F(AppStateTest, sortLinesKeepsTheDocumentsLineBreaks) {
    state->openFile(makeFile("crlf.txt", fixture("crlf.txt")));
    const DocumentPtr doc = state->currentDocument();
    // Both sorts keep CR LF after every line, the last one included.
    state->sortLines(true);
    EXPECT_EQ(doc->content(), "alpha\r\nbravo\r\ncharlie\r\ndelta\r\n");
    EXPECT_TRUE(doc->isModified());
    state->sortLines(false);
    EXPECT_EQ(doc->content(), "delta\r\ncharlie\r\nbravo\r\nalpha\r\n");
}

// Whatever breaks a command's result holds, the saved file has the breaks the status bar
// shows: a formatter's line feeds in a CR LF file come out as CR LF, and so on.
TEST_F(AppStateTest, commandsWriteTheLineEndingTheStatusBarShows) {
    // input and expected are written with "\n" and each is turned into the ending under test
    // before use.
    struct Command {
        const char* name;
        QByteArray input; // "\n" stands for the file's break
        std::function<void(AppState&)> run;
        QByteArray expected; // "\n" stands for the file's break
    };
    // snakeCase's input has no final break, so its expected output has none either.
    const Command commands[] = {
        {"formatJSON", "{\n\"b\":1,\n\"a\":[true,\nnull]\n}\n",
         [](AppState& s) { s.formatCurrentDocument(FormatType::json); },
         "{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1\n}\n"},
        {"formatXML", "<a><b>x</b>\n<c/></a>\n",
         [](AppState& s) { s.formatCurrentDocument(FormatType::xml); }, "<a>\n  <b>x</b>\n  <c/>\n</a>\n"},
        {"sortLines", "b\nA\na\n", [](AppState& s) { s.sortLines(true); }, "A\na\nb\n"},
        {"upperCase", "one\ntwo\n", [](AppState& s) { s.transformText(TextTransform::upperCase); },
         "ONE\nTWO\n"},
        {"snakeCase", "fooBar\nbaz qux", [](AppState& s) { s.transformText(TextTransform::snakeCase); },
         "foo_bar\nbaz_qux"},
    };
    const std::pair<const char*, QByteArray> endings[] = {{"lf", "\n"}, {"crlf", "\r\n"}, {"cr", "\r"}};
    for (const Command& command : commands) {
        for (const auto& [endingName, ending] : endings) {
            SCOPED_TRACE(std::string(command.name) + " " + endingName);
            QByteArray input = command.input;
            QByteArray expected = command.expected;
            const QString name = QStringLiteral("%1-%2.txt").arg(command.name, endingName);
            // Each command and ending gets its own file, for example "sortLines-crlf.txt"; replace
            // changes the local copy in place.
            state->openFile(makeFile(name, input.replace("\n", ending)));
            const DocumentPtr doc = state->currentDocument();
            ASSERT_EQ(doc->fileURL(), url(name));
            // Taken before the command, so the check can show that neither the command nor the
            // save changed the ending the status bar shows.
            const LineEnding shown = doc->lineEnding();
            command.run(*state);
            state->saveCurrentDocument();
            EXPECT_EQ(kelvotest::readFile(path(name)), expected.replace("\n", ending));
            EXPECT_EQ(doc->lineEnding(), shown);
        }
    }
}

// The status bar's choice is what a command writes, also in a file of mixed breaks.
TEST_F(AppStateTest, commandsWriteTheChosenLineEndingOverMixedBreaks) {
    // Breaks in order are CR LF, LF, CR, U+2028 and CR LF; the test starts from the state
    // reporting CR LF.
    state->openFile(makeFile("mixed.txt", "b\r\nc\na\rd\u2028e\r\n"));
    const DocumentPtr doc = state->currentDocument();
    ASSERT_EQ(doc->lineEnding(), LineEnding::crlf);
    // A case change touches letters only: each break stays the one it was.
    state->transformText(TextTransform::upperCase);
    state->saveCurrentDocument();
    EXPECT_EQ(kelvotest::readFile(path("mixed.txt")), "B\r\nC\nA\rD\u2028E\r\n");

    doc->setLineEnding(LineEnding::lf);
    // A sort writes its new lines with the chosen break. A line separator is a character the
    // user chose, not a line ending: it stays.
    state->sortLines(true);
    state->saveCurrentDocument();
    EXPECT_EQ(kelvotest::readFile(path("mixed.txt")), "A\nB\nC\nD\u2028E\n");
}

} // namespace
