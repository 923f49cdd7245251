// What saving, closing and the whole-text commands must never do to a file: lose the only
// copy of a text, replace a read-only file, write through a link that appeared unseen, or
// rewrite breaks for a command that did nothing.
#include "App/UnsavedChangesPrompt.h"
#include "AppStateFixture.h"
#include "Eventually.h"
#include "Features/OpenFiles/OpenFilesOnDisk.h"
#include "Features/SourceControl/GitService.h"
#include "GitWaiting.h"
#include "Services/UserNotices.h"
#include "TestRepo.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Answer = UnsavedChangesAnswer;

// The notices the state posts while the test runs.
struct NoticeLog {
    // Connects with the given object as context, so the connection ends when that object is
    // destroyed; each posted notice is appended in posting order.
    explicit NoticeLog(QObject* context) {
        QObject::connect(&UserNotices::shared(), &UserNotices::posted, context,
                         [this](const UserNotice& n) { notices << n; });
    }
    // Cleared by the tests before each case, so a count of one means the case itself posted
    // exactly one notice.
    QList<UserNotice> notices;
};

// Gives the inode number of the file at path, or 0 when stat fails; comparing it before and after
// a save shows whether the name now refers to a different file, which a write to a new file
// renamed over the old one would cause even with equal bytes.
ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// MARK: - A file deleted on disk counts as unsaved

TEST_F(AppStateTest, closingATabWhoseFileWasDeletedAsksFirst) {
    // Each close path, right after the removal (no notification yet) and without an edit.
    const struct {
        const char* name;
        // Returns what the close path returns: false when a Cancel stopped it, true when the close
        // went through.
        std::function<bool(AppState&)> close;
    } paths[] = {
        {"close", [](AppState& s) { return UnsavedChangesPrompt::closeTab(s, 0); }},
        {"closeOthers", [](AppState& s) { return UnsavedChangesPrompt::closeOtherTabs(s, 1); }},
        {"closeAll", [](AppState& s) { return UnsavedChangesPrompt::closeAllTabs(s); }},
        {"quit", [](AppState& s) { return UnsavedChangesPrompt::confirm(s, s.documents()); }},
    };
    // Each pass starts from scratch, with all tabs closed and the panel records cleared, so the
    // expectations count only this pass's questions.
    for (const auto& p : paths) {
        state->closeAllTabs();
        panels.askedAboutGone.clear();
        panels.goneSituations.clear();
        // Two tabs, so closeOtherTabs with index 1 keeps other.txt and still has to close
        // precious.txt at index 0, the tab that closeTab(0) targets directly.
        state->openFile(makeFile("precious.txt", "only copy\n"));
        state->openFile(makeFile("other.txt", "other\n"));
        // The tab is unmodified and no event loop turn passes before the close, so the deletion
        // has to be found by the close path itself.
        ASSERT_TRUE(QFile::remove(path("precious.txt")));

        // Cancel keeps everything.
        panels.saveChangesAnswers = {Answer::cancel};
        // Exactly one question is asked, about the deleted file, with the situation text naming
        // the deletion; the close returns false, both tabs remain, and the file is not recreated.
        EXPECT_FALSE(p.close(*state)) << p.name;
        EXPECT_EQ(state->documents().size(), 2) << p.name;
        EXPECT_EQ(panels.askedAboutGone, QStringList{"precious.txt"}) << p.name;
        ASSERT_EQ(panels.goneSituations.size(), 1);
        EXPECT_EQ(panels.goneSituations[0], QString::fromUtf8("“precious.txt” was deleted on disk."))
            << p.name;
        EXPECT_FALSE(QFileInfo::exists(path("precious.txt"))) << p.name;

        // Save writes it again, then the close goes on.
        panels.saveChangesAnswers = {Answer::save};
        // With Save, the tab's text is written back under the deleted name and the close then
        // completes, returning true.
        EXPECT_TRUE(p.close(*state)) << p.name;
        EXPECT_EQ(kelvotest::readFile(path("precious.txt")), "only copy\n") << p.name;
    }
    // Don't Save closes without writing; an existing unmodified file asks nothing.
    state->closeAllTabs();
    state->openFile(makeFile("gone.txt", "x"));
    state->openFile(makeFile("here.txt", "y"));
    ASSERT_TRUE(QFile::remove(path("gone.txt")));
    panels.askedAboutGone.clear();
    panels.saveChangesAnswers = {Answer::dontSave};
    // Don't Save lets the close succeed without writing; only gone.txt gets the deleted-file
    // question, and here.txt, present and unmodified, gets no ordinary save question.
    EXPECT_TRUE(UnsavedChangesPrompt::closeAllTabs(*state));
    EXPECT_EQ(panels.askedAboutGone, QStringList{"gone.txt"});
    EXPECT_TRUE(panels.askedAbout.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("gone.txt")));
}

// MARK: - A read-only file is not replaced

TEST_F(AppStateTest, aReadOnlyFileIsNeverReplacedBySaveSaveAllOrSaveOnClose) {
    NoticeLog log(state.get());
    // Read bits only, for owner, group and others: no write bit is left on the file.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    state->openFile(makeFile("ro.txt", "old\n"));
    ASSERT_TRUE(QFile::setPermissions(path("ro.txt"), readOnly));
    const DocumentPtr doc = state->currentDocument();
    doc->setContent("new\n");
    // Taken after the permission change and before any attempt, as the reference each attempt must
    // still match.
    const ino_t inode = inodeOf(path("ro.txt"));

    const struct {
        const char* name;
        std::function<void()> save;
    } saves[] = {
        {"save", [&] { state->saveCurrentDocument(); }},
        {"saveAll", [&] { state->saveAllDocuments(); }},
        {"saveOnClose",
         [&] {
             // The answer is Save, but the save fails, so closeTab returns false and the tab stays
             // open for the next attempt.
             panels.saveChangesAnswers = {Answer::save};
             EXPECT_FALSE(UnsavedChangesPrompt::closeTab(*state, 0));
         }},
        {"run", [&] { state->runCurrentFile(); }},
    };
    // Each of the four ways, the last one running the file, must leave bytes and inode untouched,
    // keep the document modified and its tab open, post one notice whose message mentions
    // read-only, and print one line starting "Error saving: ".
    for (const auto& s : saves) {
        log.notices.clear();
        printed.clear();
        s.save();
        EXPECT_EQ(kelvotest::readFile(path("ro.txt")), "old\n") << s.name;
        EXPECT_EQ(inodeOf(path("ro.txt")), inode) << s.name; // not replaced by a new file
        EXPECT_TRUE(doc->isModified()) << s.name;
        EXPECT_EQ(state->documents().size(), 1) << s.name;
        ASSERT_EQ(log.notices.size(), 1) << s.name;
        EXPECT_EQ(log.notices[0].title, QString::fromUtf8("“ro.txt” couldn’t be saved.")) << s.name;
        EXPECT_TRUE(log.notices[0].message.contains("read-only")) << s.name;
        ASSERT_EQ(printed.size(), 1) << s.name;
        EXPECT_TRUE(printed[0].startsWith("Error saving: ")) << s.name;
    }
    // Save As stays open: the text goes to another file.
    panels.saveAnswers = {url("copy.txt")};
    // Save As to a new name succeeds: copy.txt gets the edited text and the document becomes
    // unmodified, while ro.txt keeps its old bytes.
    state->saveCurrentDocumentAs();
    EXPECT_EQ(kelvotest::readFile(path("copy.txt")), "new\n");
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(kelvotest::readFile(path("ro.txt")), "old\n");
}

// MARK: - A path that became a link

TEST_F(AppStateTest, aPathThatBecameALinkIsWrittenOnlyAfterAQuestionNamingItsTarget) {
    // The link is made with the relative target victim/.bash_aliases, and that relative text is
    // what the notice and the question show.
    QDir(dir.path()).mkpath("victim");
    const QString victim = path("victim/.bash_aliases");
    // Dangling (the target does not exist yet) and to an existing file.
    for (const bool targetExists : {false, true}) {
        // Reset for the pass: tabs closed, then the target and the previous pass's link removed.
        state->closeAllTabs();
        QFile::remove(victim);
        QFile::remove(path("notes.sh"));
        if (targetExists)
            ASSERT_TRUE(kelvotest::writeFile(victim, "theirs\n"));
        state->openFile(makeFile("notes.sh", "echo mine\n"));
        const DocumentPtr doc = state->currentDocument();
        // The regular file is swapped for a symbolic link under the same name while its tab is
        // open and unmodified.
        ASSERT_TRUE(QFile::remove(path("notes.sh")));
        ASSERT_TRUE(QFile::link("victim/.bash_aliases", path("notes.sh")));
        // Seen by the watch: the strip names the link, and the tab's text is not replaced.
        ASSERT_EVENTUALLY(doc->linkedOnDisk() == "victim/.bash_aliases");
        // Becoming a link is reported on its own: the text is not reloaded from the target, and
        // neither the deleted nor the changed mark is set.
        EXPECT_EQ(doc->content(), "echo mine\n");
        EXPECT_FALSE(doc->deletedOnDisk());
        EXPECT_FALSE(doc->changedOnDisk());
        const QString notice = OpenFilesOnDisk::diskNotice(*doc);
        EXPECT_TRUE(notice.contains(QString::fromUtf8("“notes.sh” has become a symbolic link to "
                                                      "“victim/.bash_aliases”")))
            << notice.toStdString();
        EXPECT_FALSE(notice.contains("deleted")) << notice.toStdString();
        EXPECT_FALSE(notice.contains("another program")) << notice.toStdString();

        // The edit makes the document modified, so the save and close below have something to
        // write.
        doc->setContent("echo mine, edited\n");
        // Cancel: nothing is written there.
        panels.askedAboutLinks.clear();
        // The link question names the link and its target and is not answered yes, so no overwrite
        // question follows and the target keeps its existence and bytes.
        state->saveCurrentDocument();
        EXPECT_EQ(panels.askedAboutLinks, QStringList{"notes.sh -> victim/.bash_aliases"});
        EXPECT_TRUE(panels.askedToOverwrite.isEmpty());
        EXPECT_EQ(QFileInfo::exists(victim), targetExists);
        if (targetExists)
            EXPECT_EQ(kelvotest::readFile(victim), "theirs\n");
        EXPECT_TRUE(doc->isModified());
        // Closing asks too: the file the text came from is gone.
        panels.saveChangesAnswers = {Answer::cancel};
        // Cancel makes the close return false, so the tab and its edit remain for the Save below.
        EXPECT_FALSE(UnsavedChangesPrompt::closeTab(*state, 0));
        // Save: written through the link, and asked no more after.
        panels.linkAnswers = {true};
        // With yes, the text goes through the link into the target, notes.sh stays a symbolic
        // link, and both the modified mark and the link mark clear.
        state->saveCurrentDocument();
        EXPECT_EQ(kelvotest::readFile(victim), "echo mine, edited\n");
        EXPECT_TRUE(QFileInfo(path("notes.sh")).isSymLink());
        EXPECT_FALSE(doc->isModified());
        EXPECT_TRUE(doc->linkedOnDisk().isEmpty());
        doc->setContent("again\n");
        state->saveCurrentDocument();
        // The count of two is the refused save and the accepted one, so the close and the later
        // save asked no further link question.
        EXPECT_EQ(panels.askedAboutLinks.size(), 2);
        EXPECT_EQ(kelvotest::readFile(victim), "again\n");
    }
    // Before any notification came, Save looks itself.
    state->closeAllTabs();
    // Linked with no event loop turn before the save, so no watch news exists and the save must
    // find the link itself; the target does not exist and, without a yes, is not created.
    state->openFile(makeFile("quick.txt", "text\n"));
    ASSERT_TRUE(QFile::remove(path("quick.txt")));
    ASSERT_TRUE(QFile::link("victim/new-file", path("quick.txt")));
    state->currentDocument()->setContent("edited\n");
    panels.askedAboutLinks.clear();
    state->saveCurrentDocument();
    EXPECT_EQ(panels.askedAboutLinks, QStringList{"quick.txt -> victim/new-file"});
    EXPECT_FALSE(QFileInfo::exists(path("victim/new-file")));
}

// MARK: - Commands that fail or change nothing

TEST_F(AppStateTest, aWholeTextCommandThatFailsOrChangesNothingLeavesBytesAndMarkAlone) {
    NoticeLog log(state.get());
    // Every byte string mixes lone \n, \r\n and lone \r breaks, so any rewriting of breaks shows
    // in the byte comparisons; the four cases named as failing expect one notice, the four no-op
    // cases none.
    const struct {
        const char* name;
        QByteArray bytes;
        std::function<void(AppState&)> command;
        bool notice;
    } cases[] = {
        {"jsonThatIsNotJSON", "first line\n second\r\n third\r fourth\n",
         [](AppState& s) { s.formatCurrentDocument(FormatType::json); }, true},
        {"jsonNestedTooDeep", QByteArray(1200, '[') + "\r\n" + QByteArray(1200, ']') + "\n",
         [](AppState& s) { s.formatCurrentDocument(FormatType::json); }, true},
        {"xmlFragment", "<a/>\r\n<b/>\n", [](AppState& s) { s.formatCurrentDocument(FormatType::xml); },
         true},
        {"xmlNestedTooDeep",
         QByteArray("<r>\r\n") + QByteArray("<a>").repeated(1200) + "\n" + QByteArray("</a>").repeated(1200) +
             "</r>\r",
         [](AppState& s) { s.formatCurrentDocument(FormatType::xml); }, true},
        {"jsonAlreadyFormatted", "{\r\n  \"a\": 1\n}",
         [](AppState& s) { s.formatCurrentDocument(FormatType::json); }, false},
        {"sortAlreadySorted", "a\r\nb\nc\rd\n", [](AppState& s) { s.sortLines(true); }, false},
        {"sortDescendingAlreadySorted", "d\nc\r\nb\ra\n", [](AppState& s) { s.sortLines(false); }, false},
        {"upperCaseOfUpperCase", "ONE\r\nTWO\nTHREE\r",
         [](AppState& s) { s.transformText(TextTransform::upperCase); }, false},
    };
    // After the command, the document must be unmodified, its content byte-identical to what was
    // opened, and the notice count as the case says.
    for (const auto& c : cases) {
        state->closeAllTabs();
        log.notices.clear();
        state->openFile(makeFile("doc.txt", c.bytes));
        const DocumentPtr doc = state->currentDocument();
        c.command(*state);
        EXPECT_FALSE(doc->isModified()) << c.name;
        EXPECT_EQ(doc->content().toUtf8(), c.bytes) << c.name;
        EXPECT_EQ(log.notices.size(), c.notice ? 1 : 0) << c.name;
        // Saved all the same, the file keeps its bytes.
        state->saveCurrentDocument();
        // Saving an unmodified document must then leave the file's bytes exactly as opened, breaks
        // included.
        EXPECT_EQ(kelvotest::readFile(path("doc.txt")), c.bytes) << c.name;
    }
}

TEST_F(AppStateTest, aCaseChangeKeepsEachBreakAndAFormatterWritesTheDocumentsBreak) {
    // One \r\n, one lone \r and two lone \n: the counts are one "\r\n", two '\r' in all and three
    // '\n' in all, and each case change must keep them.
    const QByteArray mixed = "first line\n second\r\n third\r fourth\n";
    state->openFile(makeFile("mixed.txt", mixed));
    const DocumentPtr doc = state->currentDocument();
    for (const TextTransform t :
         {TextTransform::upperCase, TextTransform::lowerCase, TextTransform::titleCase}) {
        // Applied one after another to the same text, so titleCase, run last, gives the final
        // content checked below.
        state->transformText(t);
        const QByteArray bytes = doc->content().toUtf8();
        EXPECT_EQ(bytes.count("\r\n"), 1);
        EXPECT_EQ(bytes.count('\r'), 2);
        EXPECT_EQ(bytes.count('\n'), 3);
    }
    EXPECT_EQ(doc->content(), "First Line\n Second\r\n Third\r Fourth\n");

    // Every break in this file is \r\n, and the formatted output uses \r\n for each break it
    // makes, with two-space indenting; the text differs, so the document becomes modified.
    state->openFile(makeFile("crlf.json", "{\"a\":[1,\r\n2]}\r\n"));
    state->formatCurrentDocument(FormatType::json);
    EXPECT_EQ(state->currentDocument()->content(), "{\r\n  \"a\": [\r\n    1,\r\n    2\r\n  ]\r\n}\r\n");
    EXPECT_TRUE(state->currentDocument()->isModified());
}

// MARK: - Our own saves and the panel's own changes

TEST_F(AppStateTest, anEditRightAfterOurOwnSaveIsNeverTakenForAnOutsideChange) {
    state->openFile(makeFile("a.txt", "one\n"));
    const DocumentPtr doc = state->currentDocument();
    // probe.txt is a second watched file in the same folder; switching back to index 0 makes a.txt
    // the document being saved.
    state->openFile(makeFile("probe.txt", "probe\n"));
    const DocumentPtr probe = state->currentDocument();
    state->setCurrentDocumentIndex(0);
    for (const char* text : {"two\n", "three\n"}) {
        doc->setContent(text);
        // Saved, then edited at once with no event loop turn between, so the watch's news of this
        // save arrives after the edit.
        state->saveCurrentDocument();
        // Typed before the save's notification is handled.
        doc->setContent(QString::fromUtf8(text) + "typing");
        // The probe's change comes after ours: once it is seen, ours has been handled.
        ASSERT_TRUE(kelvotest::writeFile(path("probe.txt"), text));
        ASSERT_EVENTUALLY(probe->content() == QString::fromUtf8(text));
        // The edit made after the save is not taken for an outside change, and the document stays
        // modified.
        EXPECT_FALSE(doc->changedOnDisk()) << text;
        EXPECT_TRUE(doc->isModified());
    }
    // The last save writes the typed text with no overwrite question.
    state->saveCurrentDocument();
    EXPECT_TRUE(panels.askedToOverwrite.isEmpty());
    EXPECT_EQ(kelvotest::readFile(path("a.txt")), "three\ntyping");
}

TEST_F(AppStateTest, aModifiedTabNamesTheSourceControlOperationThatChangedItsFile) {
    // s.txt carries an uncommitted edit on disk and unsaved typing in its tab; t.txt is opened
    // only as a probe.
    kelvotest::Repo repo("named");
    repo.write("s.txt", "committed\n");
    repo.write("t.txt", "t committed\n");
    repo.commitAll("first");
    repo.write("s.txt", "saved edit\n");
    ASSERT_TRUE(gitwait::steps(state->git()).open(repo.path()));
    state->openFile(QUrl::fromLocalFile(repo.path() + "/s.txt"));
    const DocumentPtr doc = state->currentDocument();
    doc->setContent("saved edit\nunsaved typing\n");
    state->openFile(QUrl::fromLocalFile(repo.path() + "/t.txt"));
    const DocumentPtr probe = state->currentDocument();

    // The discard runs through the git service; right after it, before any watch news, the tab is
    // already marked changed with the discard named as the cause.
    gitwait::steps(state->git()).discardChanges({"s.txt"});
    ASSERT_EQ(repo.read("s.txt"), "committed\n");
    EXPECT_TRUE(doc->changedOnDisk());
    EXPECT_EQ(doc->diskChangedBy(), QString::fromUtf8("Source Control’s discard"));
    // Still so once the watch's own news of it has come.
    repo.write("t.txt", "t changed\n");
    // Once the probe shows its new text, the watch's own news of the discard has been handled, and
    // the cause is still named.
    ASSERT_EVENTUALLY(probe->content() == "t changed\n");
    EXPECT_EQ(OpenFilesOnDisk::diskNote(*doc),
              QString::fromUtf8("“s.txt” has been changed on disk by Source Control’s discard."));
    // Saving s.txt asks to overwrite naming the discard; without a yes, the committed bytes stay.
    state->setCurrentDocumentIndex(0);
    state->saveCurrentDocument();
    EXPECT_EQ(panels.overwriteCauses, QStringList{QString::fromUtf8("Source Control’s discard")});
    EXPECT_EQ(repo.read("s.txt"), "committed\n");

    // A later change by someone else is named as such.
    repo.write("s.txt", "theirs\n");
    // A plain write by something else clears the named cause, so the note falls back to another
    // program.
    ASSERT_EVENTUALLY(doc->diskChangedBy().isEmpty());
    EXPECT_EQ(OpenFilesOnDisk::diskNote(*doc),
              QString::fromUtf8("“s.txt” has been changed on disk by another program."));

    // A stash names the stash.
    panels.overwriteAnswers = {true};
    // With yes queued the save goes through; the new typing keeps the tab modified before the
    // stash changes its file.
    state->saveCurrentDocument();
    doc->setContent("more typing\n");
    ASSERT_TRUE(gitwait::steps(state->git()).stashPush(std::nullopt, false).isSuccess());
    EXPECT_EQ(doc->diskChangedBy(), QString::fromUtf8("Source Control’s stash"));
}

// The cases show the command is taken from the first non-option argument: --literal-pathspecs is
// skipped, and words such as stash or checkout in later places, as a branch, message or merge
// target, don't change it; add, branch and tag give no cause.
TEST(OpenFilesOnDisk, causeOfGitCommandNamesWhatTheCommandDoesToTheWorkTree) {
    const struct {
        QStringList arguments;
        const char* cause;
    } cases[] = {
        {{"--literal-pathspecs", "checkout", "--pathspec-from-file=-", "--pathspec-file-nul", "--"},
         "Source Control’s discard"},
        {{"checkout", "feature", "--"}, "Source Control’s branch switch"},
        {{"checkout", "stash", "--"}, "Source Control’s branch switch"},
        {{"stash", "push", "-m", "checkout"}, "Source Control’s stash"},
        {{"stash", "pop", "--end-of-options", "stash@{0}"}, "Source Control’s stash"},
        {{"merge", "--no-edit", "--end-of-options", "checkout"}, "Source Control’s merge"},
        {{"--literal-pathspecs", "add", "--pathspec-from-file=-"}, ""},
        {{"branch", "--end-of-options", "stash"}, ""},
        {{"tag", "checkout"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenFilesOnDisk::causeOfGitCommand(c.arguments), QString::fromUtf8(c.cause))
            << c.arguments.join(' ').toStdString();
}

// MARK: - A full disk

TEST_F(AppStateTest, replacingAFileOnARealFullDiskKeepsItIntact) {
    // Mounting needs the superuser, so the test skips otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs the superuser";
    const QString mountPoint = path("full");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // A 256 KiB tmpfs makes a disk small enough to fill quickly; if the mount fails, the test
    // skips with the system's reason.
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "a tmpfs can't be mounted here: " << std::strerror(errno);
    // The destructor detaches the mount when the test ends, early assertion returns included;
    // MNT_DETACH unmounts lazily even if something still uses it.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(mountPoint)};

    // Replaced by a finished copy (one name), and written in place (a second name).
    for (const bool secondName : {false, true}) {
        // 60 KiB, a different letter for each pass, so a mix-up between passes would show in the
        // byte comparison.
        const QByteArray original = QByteArray(60 * 1024, secondName ? 'h' : 'o');
        const QString file = mountPoint + "/big.txt";
        // Removing the filler and the second name frees the disk again before this pass fills it.
        QFile::remove(mountPoint + "/filler");
        QFile::remove(mountPoint + "/other-name");
        ASSERT_TRUE(kelvotest::writeFile(file, original));
        if (secondName)
            ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                             QFile::encodeName(mountPoint + "/other-name").constData()),
                      0);
        // Fill the rest of the disk.
        {
            QFile filler(mountPoint + "/filler");
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'f');
            // Writes 4 KiB blocks until a write or flush falls short, which on the tmpfs means it
            // is full.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        state->closeAllTabs();
        printed.clear();
        state->openFile(QUrl::fromLocalFile(file));
        const DocumentPtr doc = state->currentDocument();
        // 200 KiB of text cannot fit on the filled disk, so the save has to fail.
        doc->setContent(QString(200 * 1024, u'n'));
        state->saveCurrentDocument();
        // The file keeps its original bytes, the document stays modified, and the one printed
        // error carries the system's out-of-space text.
        EXPECT_EQ(kelvotest::readFile(file), original) << secondName;
        EXPECT_TRUE(doc->isModified());
        ASSERT_EQ(printed.size(), 1);
        EXPECT_TRUE(printed[0].contains("No space left on device")) << printed[0].toStdString();
        // Nothing of the attempt is left beside it.
        QStringList expected{"big.txt", "filler"};
        if (secondName)
            expected.append("other-name");
        // Hidden files are listed too, so any leftover from the attempt would appear; sorting by
        // name fixes the order of the expected list.
        EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  expected);
    }
}

} // namespace
