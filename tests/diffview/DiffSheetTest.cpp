// The diff sheet on throw-away repositories with the real git: staging and unstaging
// one hunk byte for byte, the stale-diff check, files that must not be cut into hunks.
#include "Eventually.h"
#include "Features/SourceControl/DiffParser.h"
#include "Features/SourceControl/GitService.h"
#include "GitWaiting.h"
#include "Views/SourceControl/DiffCanvas.h"
#include "Views/SourceControl/DiffLoader.h"
#include "Views/SourceControl/DiffSheetView.h"
#include "Views/SourceControl/DiffViewer.h"

#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

class Repo {
public:
    Repo() : m_path(kelvotest::testHome() + "/repo-" + QUuid::createUuid().toString(QUuid::Id128).left(8)) {
        QDir().mkpath(m_path);
        git({"init", "-q"});
    }
    const QString& path() const { return m_path; }
    QByteArray git(const QStringList& args) const {
        QByteArray out;
        EXPECT_EQ(kelvotest::runProgram("git", args, m_path, &out), 0)
            << args.join(' ').toStdString() << out.toStdString();
        return out;
    }
    void write(const QString& name, const QByteArray& bytes) const {
        ASSERT_TRUE(kelvotest::writeFile(m_path + "/" + name, bytes));
    }
    QByteArray read(const QString& name) const { return kelvotest::readFile(m_path + "/" + name); }
    QByteArray index(const QString& name) const { return git({"show", ":" + name}); }
    void commitAll() const {
        git({"add", "-A"});
        git({"commit", "-q", "-m", "c"});
    }

private:
    QString m_path;
};

struct Sheet {
    // `trusted`: the repository's own settings make it unusual; git runs there once trusted.
    Sheet(const Repo& repo, const QString& path, bool trusted = false)
        : sheet(path, git, [this] { ++closed; }) {
        EXPECT_TRUE(git.open(repo.path()));
        if (trusted)
            git.setTrusted(true);
        sheet.resize(900, 1200);
        sheet.show();
        waitForLoad();
    }
    void waitForLoad() { ASSERT_EVENTUALLY(sheet.viewer()->isComplete()); }
    QList<QToolButton*> actions() const {
        QList<QToolButton*> out;
        for (QToolButton* b : sheet.findChildren<QToolButton*>("hunkAction")) {
            if (b->isVisibleTo(&sheet))
                out << b;
        }
        std::sort(out.begin(), out.end(), [](QToolButton* a, QToolButton* b) { return a->y() < b->y(); });
        return out;
    }
    int hunks() const {
        const DiffDocument* doc = sheet.viewer()->canvas()->document();
        return doc && !doc->files.isEmpty() ? int(doc->files[0].hunks.size()) : 0;
    }
    // Presses the action of hunk `index` and waits for the check, the apply and the reload.
    void press(int index) {
        const QByteArray before = sheet.viewer()->diffText();
        const QList<QToolButton*> buttons = actions();
        ASSERT_LT(index, buttons.size());
        buttons[index]->click();
        ASSERT_EVENTUALLY(sheet.viewer()->diffText() != before && sheet.viewer()->isComplete());
    }
    WaitingGit git;
    int closed = 0;
    DiffSheetView sheet;
};

QByteArray numbered(int from, int to, const QByteArray& eol = "\n") {
    QByteArray out;
    for (int i = from; i <= to; ++i)
        out += "line " + QByteArray::number(i) + eol;
    return out;
}

TEST(DiffSheet, stagesAndUnstagesOneHunkByteForByte) {
    struct Case {
        const char* name;
        QByteArray committed;
        QByteArray changed;
        QByteArray secondStaged; // the index once only the second hunk is staged
    };
    const QByteArray crlf = numbered(1, 20, "\r\n");
    QByteArray crlfChanged = crlf;
    crlfChanged.replace("line 2\r\n", "LINE 2\r\n").replace("line 19\r\n", "LINE 19\r\n");
    QByteArray crlfSecond = crlf;
    crlfSecond.replace("line 19\r\n", "LINE 19\r\n");
    QByteArray plain = numbered(1, 20);
    QByteArray plainChanged = plain;
    plainChanged.replace("line 2\n", "LINE 2\n").replace("line 19\n", "LINE 19\n");
    QByteArray plainSecond = plain;
    plainSecond.replace("line 19\n", "LINE 19\n");
    // No final newline, and the change adds text to the last line.
    const QByteArray open = numbered(1, 19) + "line 20";
    QByteArray openChanged = open;
    openChanged.replace("line 2\n", "LINE 2\n").append(" and more");
    const Case cases[] = {
        {"LF", plain, plainChanged, plainSecond},
        {"CR LF", crlf, crlfChanged, crlfSecond},
        {"no final newline", open, openChanged, open + " and more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Repo repo;
        repo.write("f.txt", c.committed);
        repo.commitAll();
        repo.write("f.txt", c.changed);
        Sheet s(repo, "f.txt");
        ASSERT_EQ(s.hunks(), 2);
        const QList<QToolButton*> buttons = s.actions();
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[1]->text(), "Stage hunk");
        const QByteArray workingBefore = repo.git({"diff"});

        s.press(1);
        EXPECT_EQ(repo.index("f.txt"), c.secondStaged);
        EXPECT_EQ(repo.read("f.txt"), c.changed);
        EXPECT_EQ(s.hunks(), 1);
        // The index gained exactly that hunk's lines; the work tree keeps the first.
        const QList<DiffFile> cached = DiffParser::parse(QString::fromUtf8(repo.git({"diff", "--cached"})));
        const QList<DiffFile> working = DiffParser::parse(QString::fromUtf8(workingBefore));
        ASSERT_EQ(cached.size(), 1);
        EXPECT_EQ(cached[0].hunks[0].lines.mid(1), working[0].hunks[1].lines.mid(1));
        EXPECT_TRUE(repo.git({"diff"}).contains("LINE 2"));

        s.sheet.setStagedView(true);
        s.waitForLoad();
        ASSERT_EQ(s.hunks(), 1);
        EXPECT_EQ(s.actions().value(0)->text(), "Unstage hunk");
        s.press(0);
        EXPECT_EQ(repo.index("f.txt"), c.committed);
        EXPECT_EQ(repo.read("f.txt"), c.changed);
        EXPECT_EQ(s.hunks(), 0);
        EXPECT_TRUE(s.sheet.viewer()->diffText().isEmpty());
        // The service refreshed its status after each apply.
        ASSERT_EQ(s.git.status().size(), 1);
        EXPECT_FALSE(s.git.status()[0].staged.has_value());
    }
}

TEST(DiffSheet, mendADiffThatChangedIsReloadedAndTheSheetSaysSo) {
    Repo repo;
    repo.git({"config", "diff.context", "0"});
    repo.write("f.txt", numbered(1, 10));
    repo.commitAll();
    QByteArray changed = numbered(1, 10);
    changed.replace("line 5\n", "line 5\nINSERTED\n");
    repo.write("f.txt", changed);
    Sheet s(repo, "f.txt", true); // its own diff.context is no data-only setting
    ASSERT_EQ(s.hunks(), 1);

    // Someone else stages two lines at the top: the hunk's old line number is stale.
    QByteArray top = numbered(1, 10);
    top.prepend("new 1\nnew 2\n");
    repo.write("f.txt", top);
    repo.git({"add", "f.txt"});
    top.replace("line 5\n", "line 5\nINSERTED\n");
    repo.write("f.txt", top);
    const QByteArray indexBefore = repo.index("f.txt");

    // A failure of something else (a push, say) is the panel's, not this sheet's.
    const QString pushFailure = "! [rejected] main -> main (fetch first)";
    s.git.setLastError(pushFailure);
    const QLabel* error = s.sheet.errorLabel();
    EXPECT_FALSE(error->isVisibleTo(&s.sheet));

    s.press(0);
    EXPECT_EQ(repo.index("f.txt"), indexBefore);
    EXPECT_EQ(s.sheet.viewer()->diffText(), repo.git({"diff", "--", "f.txt"}));
    EXPECT_TRUE(error->isVisibleTo(&s.sheet));
    EXPECT_EQ(error->toolTip(), DiffSheetView::staleMessage);
    EXPECT_EQ(s.git.lastError(), pushFailure);

    // Chosen again on the fresh diff, the hunk lands where it belongs, and the success
    // clears both lines.
    s.press(0);
    EXPECT_EQ(repo.index("f.txt"), top);
    EXPECT_FALSE(error->isVisibleTo(&s.sheet));
    EXPECT_EQ(s.git.lastError(), std::nullopt);
}

TEST(DiffSheet, mendFilesThatCannotBeCutSafelyHaveNoHunkButtons) {
    Repo repo;
    repo.write("latin1.txt", "caf\xE9\n");
    repo.write("pic.bin", QByteArray("\x00\x01\x02", 3));
    repo.commitAll();
    repo.write("latin1.txt", "caf\xE9 au lait\n");
    repo.write("pic.bin", QByteArray("\x00\x01\x03", 3));
    const QByteArray index = repo.git({"ls-files", "-s"});

    Sheet latin(repo, "latin1.txt");
    ASSERT_EQ(latin.hunks(), 1);
    EXPECT_TRUE(latin.actions().isEmpty());
    EXPECT_EQ(latin.sheet.viewer()->canvas()->rowList().notes.value(0),
              "Not UTF-8 text: stage or unstage this file whole from the list.");

    // A binary file shows its header with "0 hunks" and nothing below it.
    Sheet binary(repo, "pic.bin");
    EXPECT_EQ(binary.hunks(), 0);
    EXPECT_TRUE(binary.actions().isEmpty());
    EXPECT_TRUE(binary.sheet.viewer()->canvas()->rowList().notes.isEmpty());
    EXPECT_EQ(repo.git({"ls-files", "-s"}), index);
}

TEST(DiffSheet, aNameThatIsNotUtf8ShowsNoLookAlikesChanges) {
    // "caf\xE9.txt" shows as "caf\uFFFD.txt", which is also the real name of the other file.
    Repo repo;
    const QByteArray root = QFile::encodeName(repo.path());
    const QByteArray latin1 = root + "/caf\xE9.txt";
    const QByteArray lookAlike = root + "/caf\xEF\xBF\xBD.txt";
    ASSERT_TRUE(kelvotest::writeFile(QString::fromUtf8(lookAlike), "look-alike\n"));
    const auto writeLatin1 = [&](const QByteArray& bytes) {
        FILE* f = std::fopen(latin1.constData(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    };
    writeLatin1("one\n");
    repo.commitAll();
    writeLatin1("two\n");
    ASSERT_TRUE(kelvotest::writeFile(QString::fromUtf8(lookAlike), "changed look-alike\n"));

    Sheet s(repo, QString::fromUtf8("caf\xEF\xBF\xBD.txt"));
    EXPECT_TRUE(s.git.namesFileWithoutText(QString::fromUtf8("caf\xEF\xBF\xBD.txt")));
    EXPECT_EQ(s.sheet.viewer()->diffText(), "");
    const QLabel* message = s.sheet.viewer()->findChild<QLabel*>("diffMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains("not UTF-8")) << message->text().toStdString();
}

TEST(DiffSheet, opensInWorkingAndClosesThroughOnClose) {
    Repo repo;
    repo.write("a.txt", "one\n");
    repo.commitAll();
    repo.write("a.txt", "two\n");
    repo.git({"add", "a.txt"});
    repo.write("new.txt", "untracked\n");
    {
        // All changes staged: Working is empty until Staged is chosen.
        Sheet s(repo, "a.txt");
        EXPECT_FALSE(s.sheet.isStagedView());
        EXPECT_EQ(s.sheet.viewer()->diffText(), "");
        s.sheet.findChild<QToolButton*>("diffSheetStaged")->click();
        s.waitForLoad();
        EXPECT_EQ(s.hunks(), 1);
        EXPECT_GE(s.sheet.minimumWidth(), 720);
        EXPECT_GE(s.sheet.minimumHeight(), 480);
        QTest::keyClick(&s.sheet, Qt::Key_Escape);
        EXPECT_EQ(s.closed, 1);
    }
    {
        Sheet s(repo, "new.txt"); // untracked: no diff in either view
        EXPECT_EQ(s.sheet.viewer()->diffText(), "");
        s.sheet.setStagedView(true);
        s.waitForLoad();
        EXPECT_EQ(s.sheet.viewer()->diffText(), "");
        s.sheet.findChild<QPushButton*>("diffSheetClose")->click();
        EXPECT_EQ(s.closed, 1);
    }
}

// The buttons of the hunks of the file `path` in the sheet's diff, top to bottom.
QList<QToolButton*> actionsOf(const Sheet& s, const QString& path) {
    const DiffDocument* doc = s.sheet.viewer()->canvas()->document();
    const QList<QToolButton*> all = s.actions();
    if (!doc)
        return {};
    qsizetype first = 0;
    for (const DiffFile& file : doc->files) {
        if (file.path == path)
            return all.mid(first, file.hunks.size());
        first += file.hunks.size();
    }
    return {};
}

// A file renamed or copied in the index shows against its source, and Unstage hunk takes
// out that hunk alone: the rename (or copy) and its mode stay staged.
TEST(DiffSheet, aStagedRenameShowsAsARenameAndUnstagingAHunkKeepsIt) {
    struct Case {
        const char* name;
        QString from;
        QString to;
        bool copy = false;
        bool executable = false;
    };
    const Case cases[] = {
        {"rename", "old.txt", "new.txt"},
        {"names with blanks", "old name.txt", "new name.txt"},
        {"names git quotes", u"alt \u00E4.txt"_qs, u"neu \"\u00F6\".txt"_qs},
        {"rename with a mode change", "old.sh", "new.sh", false, true},
        {"copy", "old.txt", "new.txt", true},
    };
    const QByteArray base = numbered(1, 30);
    QByteArray four = base;
    four.replace("line 4\n", "LINE 4\n");
    QByteArray both = four;
    both.replace("line 28\n", "LINE 28\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Repo repo;
        repo.git({"config", "status.renames", "copies"});
        repo.write(c.from, base);
        repo.commitAll();
        if (c.copy) {
            // A copy shows as one when its source changed in the same commit.
            repo.write(c.from, base + "more\n");
            repo.write(c.to, four);
            repo.git({"add", "--", c.from, c.to});
        } else {
            repo.git({"mv", "--", c.from, c.to});
            repo.write(c.to, four);
            if (c.executable)
                QFile::setPermissions(repo.path() + "/" + c.to,
                                      QFile::permissions(repo.path() + "/" + c.to) | QFile::ExeOwner);
            repo.git({"add", "--", c.to});
        }
        repo.write(c.to, both);

        Sheet s(repo, c.to);
        s.git.setTrusted(true); // its own status.renames is no data-only setting
        s.sheet.setStagedView(true);
        s.waitForLoad();
        const QByteArray shown = s.sheet.viewer()->diffText();
        EXPECT_TRUE(shown.contains(c.copy ? "\ncopy from " : "\nrename from ")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("@@ -0,0 ")) << shown.toStdString();
        EXPECT_EQ(s.git.diff(c.to, true).toUtf8(), shown);
        const QList<QToolButton*> buttons = actionsOf(s, c.to);
        ASSERT_EQ(buttons.size(), 1);
        const QByteArray before = shown;
        buttons[0]->click();
        ASSERT_EVENTUALLY(s.sheet.viewer()->diffText() != before && s.sheet.viewer()->isComplete());

        // The hunk's lines left the index; the file is still the renamed (or copied) file.
        EXPECT_EQ(repo.index(c.to), base);
        EXPECT_EQ(repo.read(c.to), both);
        const QByteArray staged =
            repo.git({"diff", "--cached", "-C", "--find-copies-harder", "--name-status", "-z"});
        const QByteArray pair = c.from.toUtf8() + '\0' + c.to.toUtf8() + '\0';
        EXPECT_TRUE(staged.contains((c.copy ? "C100" : "R100") + QByteArray(1, '\0') + pair))
            << staged.toStdString();
        if (c.copy)
            EXPECT_EQ(repo.index(c.from), base + "more\n");
        else
            EXPECT_TRUE(repo.git({"ls-files", "--", c.from}).isEmpty());
        if (c.executable)
            EXPECT_TRUE(repo.git({"ls-files", "-s", "--", c.to}).startsWith("100755 "));
    }
}

// A file moved in the work tree and added with intent to add (`git add -N`) shows as a
// rename in the Working view; staging a hunk stages the rename with that hunk, and a copy
// keeps its source in the index.
TEST(DiffSheet, aRenameInTheWorkTreeStagesAHunkWithTheRename) {
    const QByteArray base = numbered(1, 30);
    QByteArray four = base;
    four.replace("line 4\n", "LINE 4\n");
    QByteArray both = four;
    both.replace("line 28\n", "LINE 28\n");
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "rename");
        Repo repo;
        repo.git({"config", "status.renames", "copies"});
        repo.write("old.txt", base);
        repo.commitAll();
        if (copy)
            repo.write("old.txt", base + "more\n");
        else
            ASSERT_TRUE(QFile::remove(repo.path() + "/old.txt"));
        repo.write("new.txt", both);
        repo.git({"add", "-N", "new.txt"});

        Sheet s(repo, "new.txt", true); // its own status.renames is no data-only setting
        const QByteArray shown = s.sheet.viewer()->diffText();
        EXPECT_TRUE(shown.contains(copy ? "\ncopy from old.txt\n" : "\nrename from old.txt\n"))
            << shown.toStdString();
        const QList<QToolButton*> buttons = actionsOf(s, "new.txt");
        ASSERT_EQ(buttons.size(), 2);
        buttons[0]->click();
        ASSERT_EVENTUALLY(s.sheet.viewer()->diffText() != shown && s.sheet.viewer()->isComplete());

        EXPECT_EQ(repo.index("new.txt"), four);
        EXPECT_EQ(repo.read("new.txt"), both);
        if (copy) {
            EXPECT_EQ(repo.index("old.txt"), base);
        } else {
            EXPECT_TRUE(repo.git({"ls-files", "--", "old.txt"}).isEmpty());
            EXPECT_TRUE(repo.git({"diff", "--cached", "-M", "--name-status", "-z"}).startsWith("R"));
        }
    }
}

TEST(DiffLoader, dropsSupersededLoadsAndReadsRenamesFromRealGit) {
    Repo repo;
    QDir(repo.path()).mkpath("Plan b");
    repo.write("Plan b/notes.txt", "a\nb\nc\n");
    repo.commitAll();
    repo.git({"mv", "Plan b/notes.txt", "notes.txt"});
    repo.write("notes.txt", "a\nB\nc\n");
    repo.git({"add", "-A"});
    repo.git({"commit", "-q", "-m", "move"});

    WaitingGit git;
    ASSERT_TRUE(git.open(repo.path()));
    DiffLoader loader(git);
    QStringList delivered;
    loader.loadFileDiff("notes.txt", false, [&](const QByteArray&) { delivered << "file"; });
    QByteArray shown;
    loader.loadCommit("HEAD", [&](const QByteArray& text) {
        delivered << "commit";
        shown = text;
        // The document read on the worker is handed over with the bytes.
        const auto doc = DiffLoader::documentFor(text);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->files.size(), 1);
        EXPECT_EQ(doc->files[0].path, "notes.txt");
    });
    ASSERT_EVENTUALLY_EQ(delivered, QStringList{"commit"});
    EXPECT_TRUE(shown.contains("rename from Plan b/notes.txt"));

    // Failures are published; a name like an option is refused before git runs.
    loader.loadCommit("no-such-commit", [&](const QByteArray& text) { delivered << "bad:" + text; });
    ASSERT_EVENTUALLY_EQ(delivered.size(), 2);
    EXPECT_EQ(delivered.last(), "bad:");
    EXPECT_TRUE(git.lastError().has_value());
    loader.loadCommit("--output=x", [&](const QByteArray&) { delivered << "refused"; });
    ASSERT_EVENTUALLY_EQ(delivered.size(), 3);
    EXPECT_TRUE(git.lastError()->contains("Refused"));

    // Nothing arrives once the loader is gone.
    {
        DiffLoader gone(git);
        gone.loadCommit("HEAD", [&](const QByteArray&) { delivered << "late"; });
    }
    DiffLoader last(git);
    last.loadCommit("HEAD", [&](const QByteArray&) { delivered << "last"; });
    ASSERT_EVENTUALLY_EQ(delivered.size(), 4);
    EXPECT_EQ(delivered.last(), "last");
}

} // namespace
