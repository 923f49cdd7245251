// The session with a real bash behind a real text view: built-ins, shell commands and
// their output, interrupting, history, completion and running files.
#include "QtPrinters.h"
#include "Services/NotificationHub.h"
#include "TerminalFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kelvotest::groupGone;
using kelvotest::Terminal;

namespace {

// The expected folder in every prompt and the target of cd with no argument or "~"; whole prompt
// strings are compared against it.
QString home() {
    return QDir::homePath();
}

// A folder under the test home with a few entries.
struct Tree {
    // Made under the test home with a unique XXXXXX suffix, so each Tree gets its own folder,
    // removed when the QTemporaryDir is destroyed.
    QTemporaryDir dir{kelvotest::testHome() + QStringLiteral("/tree-XXXXXX")};
    // Each entry serves a completion or cd case: "beta" and "beta2" share a prefix, ".hidden" is a
    // dot file, "x;rm -rf ~" holds shell characters that completion must quote, "Upper" shows that
    // matching is case sensitive, and "sub/inner.txt" gives a path with a folder part.
    Tree() {
        for (const char* f :
             {"alpha.txt", "beta", "beta2", ".hidden", "x;rm -rf ~", "Upper", "sub/inner.txt"})
            kelvotest::writeFile(dir.filePath(QString::fromUtf8(f)), "x");
    }
    QString path() const { return dir.path(); }
};

} // namespace

TEST(TerminalSession, showsTheBannerAndPromptInTheHomeFolder) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    // The whole transcript is compared: banner line, hint line, a blank line, then the home folder
    // followed by " $ ".
    EXPECT_EQ(t.text(), "KelvoStudio Terminal v2.0\nType 'help' for available commands\n\n" + home() + " $ ");
    // colorOf looks up the first occurrence of the text, so " $ " here is the prompt's own marker.
    EXPECT_EQ(t.colorOf("KelvoStudio"), TerminalColors::cyan());
    EXPECT_EQ(t.colorOf("Type 'help'"), TerminalColors::gray());
    EXPECT_EQ(t.colorOf(" $ "), TerminalColors::cyan());
}

TEST(TerminalSession, builtInCommandsShowTheirTextsInTheirColours) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    struct Case {
        QString command;
        QString shown;
        QRgb color;
    };
    // An empty expected text means the command showed nothing, so its colour entry of 0 is never
    // checked.
    const QList<Case> cases{
        {"pwd", "\n" + home(), TerminalColors::white()},
        {"alias", "\nAliases not yet implemented", TerminalColors::yellow()},
        {"help me please", TerminalSession::helpText(), TerminalColors::cyan()},
        {"export A=b c=d", "\nSet A=b c=d", TerminalColors::gray()},
        {"export EMPTY=", "\nSet EMPTY=", TerminalColors::gray()},
        {"export NOASSIGNMENT", "", 0},
        {"cd /no/such/dir", "\ncd: no such directory: /no/such/dir", TerminalColors::red()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        const QString shown = t.run(c.command);
        EXPECT_EQ(shown, c.shown);
        // lastOutputStart + 1 skips the line feed that parts the command line from its output, so
        // the colour read is that of the first shown character.
        if (!c.shown.isEmpty())
            EXPECT_EQ(t.colorAt(t.lastOutputStart + 1), c.color);
    }
    // The help text is pinned by length, so any added or removed character in it fails here.
    EXPECT_EQ(TerminalSession::helpText().size(), 379);
    // "export A=b c=d" sets a single variable: A takes everything after the first "=" with the
    // remaining words joined by a space, giving "b c=d". "EMPTY=" stores an empty value, and a
    // word with no "=" stores nothing.
    EXPECT_EQ(t.session.environment().value("A"), "b c=d");
    EXPECT_EQ(t.session.environment().value("EMPTY"), "");
    EXPECT_FALSE(t.session.environment().contains("NOASSIGNMENT"));

    // The session's environment reaches its commands, and export alone lists it sorted.
    EXPECT_EQ(t.run("echo \"$A\""), "\nb c=d\n");
    const QString list = t.run("export");
    EXPECT_TRUE(list.contains("\nA=b c=d\n"));
    // Each line of the listing is name=value; the name is the part before the first "=", and the
    // listed order must already equal std::sort's order of those names.
    const QStringList lines = list.trimmed().split('\n');
    QStringList names;
    for (const QString& line : lines)
        names << line.section('=', 0, 0);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
}

TEST(TerminalSession, historyNumbersEveryCommandAndClearLeavesOnlyThePrompt) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    t.run("pwd");
    // An empty line adds no history entry, so the numbering runs 1, 2, 3 with the history command
    // itself counted last.
    t.run(""); // no entry
    t.run("echo one");
    EXPECT_EQ(t.run("history"), "\n1  pwd\n2  echo one\n3  history\n");
    t.run("clear");
    // After clear the view holds only the line feed before a fresh prompt.
    EXPECT_EQ(t.text(), "\n" + home() + " $ ");
}

TEST(TerminalSession, cdExpandsTildeJoinsRelativePathsAndChangesTheProcessFolder) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    Tree tree;
    // mkpath makes both folders in one call for the "~/inhome" and the relative "deeper" cases.
    QDir(home()).mkpath("inhome/deeper");
    struct Case {
        QString argument;
        QString folder;
    };
    // The cases run in order, and each relative path starts from where the one before left off:
    // "sub" then ".." returns to the tree, "sub/../sub/./" is normalised to the tree's sub with no
    // trailing slash, and "deeper" joins onto ~/inhome.
    const QList<Case> cases{
        {tree.path(), tree.path()},
        {"sub", tree.path() + "/sub"},
        {"..", tree.path()},
        {"sub/../sub/./", tree.path() + "/sub"},
        {"~/inhome", home() + "/inhome"},
        {"deeper", home() + "/inhome/deeper"},
        {"~", home()},
        {"", home()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        // trimmed turns the empty case "cd " into a bare "cd", which must go home.
        EXPECT_EQ(t.run(("cd " + c.argument).trimmed()), "");
        EXPECT_EQ(t.session.currentDirectory(), c.folder);
        // Both the session's folder and the test process's own current folder are checked after
        // each cd.
        EXPECT_EQ(QDir::currentPath(), c.folder);
    }
    EXPECT_TRUE(t.text().endsWith("\n" + home() + " $ "));
}

TEST(TerminalSession, outputStandsAsWrittenAcrossReads) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    // A line written in two pieces stays one line; the command line and the output are
    // parted by one line feed.
    EXPECT_EQ(t.run("printf a; sleep 0.2; printf 'b\\n'"), "\nab\n");
    // An escape split across reads is held until it is whole.
    EXPECT_EQ(t.run("printf '\\033[3'; sleep 0.2; printf '1mred\\033[0m plain\\n'"), "\nred plain\n");
    // ESC [31m must take palette entry 31 for the current dark or light appearance, even though
    // the sequence arrived in two reads.
    EXPECT_EQ(t.colorOf("red"), *ANSIParser::paletteColor(31, TerminalColors::darkAppearance()));
    EXPECT_EQ(t.colorOf("plain"), TerminalColors::text());
    // So is a character split across reads, and invalid bytes become U+FFFD.
    EXPECT_EQ(t.run("printf '\\303'; sleep 0.2; printf '\\251 \\377\\n'"), QString::fromUtf8("\né \uFFFD\n"));
    // The colour a command leaves set does not reach the next one.
    t.run("printf '\\033[34mblue'");
    EXPECT_EQ(t.run("echo next"), "\nnext\n");
    EXPECT_EQ(t.colorOf("next"), TerminalColors::text());
    // Standard error is red; a command with no output shows nothing.
    EXPECT_EQ(t.run("echo oops >&2"), "\noops\n");
    EXPECT_EQ(t.colorOf("oops"), TerminalColors::red());
    // A command that prints nothing adds no text, not even a line feed.
    EXPECT_EQ(t.run("true"), "");
}

TEST(TerminalSession, commandsReadTheNullDevice) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    // Standard input is the null device: cat ends at once and read fails, so only "ended" is
    // printed and the command does not hang.
    EXPECT_EQ(t.run("cat; read x || echo ended"), "\nended\n");
}

TEST(TerminalSession, escapeInterruptsTheGroupAndKillsWhatIgnoresIt) {
    Terminal t;
    // A short grace period keeps the wait before killing processes that ignore the interrupt to
    // 300 ms.
    t.session.setInterruptGracePeriod(300);
    ASSERT_TRUE(t.waitForPrompt());

    // Idle: "^C" and a prompt.
    QTest::keyClick(&t.view, Qt::Key_Escape);
    // With nothing running, Escape only prints "^C" and a new prompt.
    EXPECT_TRUE(t.text().endsWith("^C\n" + home() + " $ "));

    // The second command makes the shell ignore SIGINT and leaves a background sleep, so only a
    // kill after the grace period can end the group.
    for (const QString& command : {QString("sleep 1000"), QString("trap '' INT; sleep 1000 & sleep 1000")}) {
        SCOPED_TRACE(command.toStdString());
        t.type(command);
        ASSERT_TRUE(t.session.isRunning());
        const qint64 group = t.session.processGroup();
        QTest::keyClick(&t.view, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !t.session.isRunning(); }, 10000));
        // groupGone checks the whole process group, so background children must be gone as well,
        // not just the shell.
        EXPECT_TRUE(QTest::qWaitFor([&] { return groupGone(group); }, 10000));
        EXPECT_TRUE(t.text().endsWith(command + "^C\n" + home() + " $ "));
        EXPECT_EQ(t.colorOf("^C"), TerminalColors::red());
    }
}

TEST(TerminalSession, endlessOutputKeepsTheNewestLinesUntilEscape) {
    Terminal t;
    // The view's own line cap is set to the same 500 lines.
    t.session.setOutputLimits(500, 10000);
    t.view.setMaximumLineCount(500);
    ASSERT_TRUE(t.waitForPrompt());
    t.type("yes");
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.view.document()->blockCount() >= 500; }, 10000));
    QTest::keyClick(&t.view, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.session.isRunning(); }, 10000));
    EXPECT_EQ(t.view.document()->blockCount(), 500);
    // Block 100 being "y" shows the oldest text, banner and command line included, was dropped and
    // the kept lines are all output of yes.
    EXPECT_EQ(t.view.document()->findBlockByNumber(100).text(), "y");
    EXPECT_TRUE(t.text().endsWith("\n" + home() + " $ "));
    // The command start followed the trimming: the next command is read whole.
    EXPECT_EQ(t.run("echo after"), "\nafter\n");
}

TEST(TerminalSession, longLinesAreBrokenAtTheLimit) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    // 25000 characters with no line feed at the default limit become lines of 10000, 10000 and
    // 5000; the trailing echo ends the last one.
    t.run("head -c 25000 /dev/zero | tr '\\0' x; echo");
    const QTextDocument* doc = t.view.document();
    // The document ends with a blank line and then the prompt block, so two steps back reach the
    // last output line.
    const QTextBlock last = doc->lastBlock().previous().previous(); // before the blank line and the prompt
    EXPECT_EQ(last.text(), QString(5000, 'x'));
    EXPECT_EQ(last.previous().text(), QString(10000, 'x'));
    EXPECT_EQ(last.previous().previous().text(), QString(10000, 'x'));
}

TEST(TerminalSession, aDeletedFolderFailsToLaunchAndCdHomeRecovers) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    {
        QTemporaryDir gone(kelvotest::testHome() + "/gone-XXXXXX");
        t.run("cd " + gone.path());
    }
    const QString shown = t.run("echo hi");
    // Only the "Error: " prefix and a non-empty message are checked, not the message itself.
    EXPECT_TRUE(shown.startsWith("\nError: ")) << shown.toStdString();
    EXPECT_GT(shown.size(), QString("\nError: ").size());
    EXPECT_EQ(t.colorOf("Error"), TerminalColors::red());
    // cd ~ is enough to launch commands again.
    t.run("cd ~");
    EXPECT_EQ(t.run("echo hi"), "\nhi\n");
}

TEST(TerminalSession, historyRecallWithUpAndDown) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    // With no history, stepping back gives nothing, while stepping forward gives an empty string
    // that clears the command line.
    EXPECT_EQ(t.session.getPreviousCommand(), std::nullopt);
    EXPECT_EQ(t.session.getNextCommand(), QString()); // clears the line
    t.run("echo one");
    t.run("echo two");
    QTest::keyClick(&t.view, Qt::Key_Up);
    EXPECT_EQ(t.view.currentCommand(), "echo two");
    QTest::keyClick(&t.view, Qt::Key_Up);
    // A third Up with no older entry leaves "echo one" in place.
    QTest::keyClick(&t.view, Qt::Key_Up); // nothing older: the line stays
    EXPECT_EQ(t.view.currentCommand(), "echo one");
    QTest::keyClick(&t.view, Qt::Key_Down);
    EXPECT_EQ(t.view.currentCommand(), "echo two");
    QTest::keyClick(&t.view, Qt::Key_Down);
    // Down past the newest entry clears the line, and Up from there starts again at the newest.
    EXPECT_EQ(t.view.currentCommand(), "");
    QTest::keyClick(&t.view, Qt::Key_Up);
    EXPECT_EQ(t.view.currentCommand(), "echo two");
}

TEST(TerminalSession, tabCompletesNamesQuotedForTheShell) {
    Terminal t;
    Tree tree;
    // Completion reads the session's folder, so the cd is run at once with no wait for a prompt.
    t.session.executeCommand("cd " + tree.path());
    struct Case {
        QString typed;
        std::optional<QString> completed;
    };
    // A completion that cannot be made is std::nullopt; a single match replaces the last word,
    // single-quoted when it holds shell characters, keeping any folder part typed.
    const QList<Case> cases{
        {"cat al", "cat alpha.txt"},
        {"cat .hi", "cat .hidden"},
        {"cat x", "cat 'x;rm -rf ~'"},
        {"cat sub/in", "cat sub/inner.txt"},
        {"cat " + tree.path() + "/sub/in", "cat " + tree.path() + "/sub/inner.txt"},
        {"cat up", std::nullopt}, // case counts
        {"cat zz", std::nullopt},
        {"cat nosuch/a", std::nullopt},
        {"cat beta2", "cat beta2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(t.session.getTabCompletion(c.typed), c.completed);
    }
}

// With several matches the command is not completed; they are listed and the prompt and typed text
// are shown again.
TEST(TerminalSession, tabWithSeveralMatchesListsThemAndKeepsTheCommand) {
    Terminal t;
    Tree tree;
    ASSERT_TRUE(t.waitForPrompt());
    t.run("cd " + tree.path());
    QTest::keyClicks(&t.view, "ls be");
    QTest::keyClick(&t.view, Qt::Key_Tab);
    const QString prompt = "\n" + tree.path() + " $ ";
    EXPECT_TRUE(t.text().endsWith("ls be\nbeta  beta2" + prompt + "ls be"));
    // The list of matches is shown in gray, apart from the command's own output colour.
    EXPECT_EQ(t.colorOf("beta  beta2"), TerminalColors::gray());
    EXPECT_EQ(t.view.currentCommand(), "ls be");
    QTest::keyClicks(&t.view, "ta2");
    // run with an empty string presses Return on what is already on the line, so the returned text
    // starts with the completed command itself.
    EXPECT_EQ(t.run(""), "ls beta2\nbeta2\n"); // Return on the edited command
}

TEST(TerminalSession, runFileQuotesThePathAndRefusesUnknownTypes) {
    Terminal t;
    ASSERT_TRUE(t.waitForPrompt());
    QTemporaryDir dir(kelvotest::testHome() + "/run-XXXXXX");
    // The file name holds single and double quotes, spaces and a $( ) substitution, which would
    // create a file named pwned if the path reached bash unquoted.
    const QString path = dir.filePath("my 'odd' $(touch pwned) \"file\".sh");
    ASSERT_TRUE(kelvotest::writeFile(path, "echo ran fine\n"));
    NotificationHub::shared().post(NotificationName::runFile, path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.session.isRunning() && t.text().endsWith(" $ "); }, 10000));
    EXPECT_TRUE(t.text().contains("\nran fine\n"));
    EXPECT_FALSE(QFile::exists(home() + "/pwned"));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
    // The run goes through bash and is recorded in history like a typed command.
    EXPECT_EQ(t.session.history().last().left(5), "bash ");

    NotificationHub::shared().post(NotificationName::runFile, dir.filePath("notes.XYZ"));
    // An unknown extension is refused with a message that shows it in lower case, and a new prompt
    // follows.
    EXPECT_TRUE(t.text().endsWith("\nUnsupported file type: .xyz\n\n" + home() + " $ "));
}

TEST(TerminalSession, exitAsksToHideTheTerminal) {
    Terminal t;
    QSignalSpy exits(&t.session, &TerminalSession::exitRequested);
    // exitRequested is emitted once, with no prompt wait needed.
    t.session.executeCommand("exit");
    EXPECT_EQ(exits.size(), 1);
}
