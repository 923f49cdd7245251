#include "Features/Runner/CodeRunner.h"
#include "RunnerTestSupport.h"
#include "Services/AppPaths.h"
#include "Services/ProcessSupport.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace runnertest;
using namespace Qt::StringLiterals;

namespace {

// No such process, or only its zombie waiting to be reaped.
bool processGone(int pid) {
    const QByteArray stat = kelvotest::readFile("/proc/" + QString::number(pid) + "/stat");
    return stat.isEmpty() || stat.contains(") Z ");
}

class CodeRunnerTest : public testing::Test {
protected:
    // A temporary folder of this test alone, so that the runner's private folders can be counted.
    void SetUp() override {
        m_oldTemp = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(m_temp.path()));
        qputenv("TMPDIR", m_temp.path().toUtf8());
    }
    void TearDown() override {
        if (m_oldTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTemp);
    }

    // Writes a program into the test's folder and returns its URL.
    QUrl program(const QString& name, const QByteArray& text) {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(kelvotest::writeFile(path, text));
        return QUrl::fromLocalFile(path);
    }
    void touch(const QString& name) { kelvotest::writeFile(folder.filePath(name), {}); }
    // Private folders the runner has made for unsaved runs and builds.
    static QStringList runFolders() {
        return QDir(AppPaths::privateWorkDirectory()).entryList({"run-*", "build-*"}, QDir::Dirs);
    }

    QTemporaryDir m_temp{kelvotest::testHome() + "/tmp-XXXXXX"};
    QByteArray m_oldTemp;
    QTemporaryDir folder;
    CodeRunner runner;
    OutputCollector collected;
    CompletionProbe done;
};

TEST_F(CodeRunnerTest, streamsPiecesInTheOrderTheyWereWrittenWhileTheProgramRuns) {
    // The program waits for the test to have seen each piece before it writes the next,
    // so the order across the two streams is fixed and each piece arrives during the run.
    const QUrl file = program("steps.sh", "echo one\n"
                                          "while [ ! -e go1 ]; do sleep 0.01; done\n"
                                          "echo two >&2\n"
                                          "while [ ! -e go2 ]; do sleep 0.01; done\n"
                                          "echo three\n");
    QList<bool> runningWhenSeen;
    collected.onPiece = [&](const QString& text) {
        runningWhenSeen << runner.isRunning();
        if (text == "one\n")
            touch("go1");
        if (text == "[ERROR] two\n")
            touch("go2");
    };
    runner.run(file, done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(collected.pieces, (QStringList{"one\n", "[ERROR] two\n", "three\n", exitLine(0)}));
    EXPECT_EQ(runningWhenSeen, (QList<bool>{true, true, true, false}));
    EXPECT_EQ(runner.output(), "Running steps.sh...\none\n[ERROR] two\nthree\n" + exitLine(0));
    EXPECT_EQ(runner.stderrBuffer(), "two\n");
    EXPECT_EQ(done.result, true);
    EXPECT_EQ(runner.lastExitCode(), 0);
    EXPECT_FALSE(runner.isRunning());
}

TEST_F(CodeRunnerTest, reportsExitStatusAndStandardErrorOfEachRun) {
    struct Case {
        const char* code;
        int status;
        QString stderrText;
        QString posted;
    } cases[] = {
        {"import sys\nsys.stderr.write('bad input\\n')\nsys.exit(4)\n", 4, "bad input\n",
         "[ERROR] bad input\n" + exitLine(4)},
        {"print('fine')\n", 0, "", "fine\n" + exitLine(0)},
        {"pass\n", 0, "", exitLine(0)}, // nothing written: the exit line alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        collected.pieces.clear();
        done = {};
        QSignalSpy exitChanges(&runner, &CodeRunner::lastExitCodeChanged);
        runner.run(program("case.py", c.code), done.completion());
        EXPECT_EQ(runner.lastExitCode(), std::nullopt); // none while it runs
        EXPECT_EQ(runner.stderrBuffer(), "");           // emptied by the start of every run
        ASSERT_TRUE(done.wait());
        EXPECT_EQ(done.result, c.status == 0);
        EXPECT_EQ(runner.lastExitCode(), c.status);
        EXPECT_EQ(runner.stderrBuffer(), c.stderrText);
        EXPECT_EQ(collected.joined(), c.posted);
        EXPECT_GE(exitChanges.count(), 1);
    }
    EXPECT_EQ(collected.pieces, QStringList{exitLine(0)});
}

TEST_F(CodeRunnerTest, programThatReadsStandardInputGetsEndOfFileInsteadOfWaiting) {
    runner.run(program("ask.py", "name = input('Name? ')\n"), done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(runner.lastExitCode(), 1);
    EXPECT_TRUE(runner.stderrBuffer().contains("EOFError")) << runner.stderrBuffer().toStdString();

    done = {};
    collected.pieces.clear();
    runner.run(program("ask.sh", "read line\necho \"read status $?\"\n"), done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(collected.joined(), "read status 1\n" + exitLine(0));
}

TEST_F(CodeRunnerTest, keepsACharacterSplitBetweenReadsWholeAndMarksInvalidBytes) {
    // "한" is ED 95 9C: the first two bytes come, then the program waits until the test has
    // received the text before them, then sends the last byte. Standard error ends inside a character.
    const QUrl file = program("split.py", "import os, sys, time\n"
                                          "out = sys.stdout.buffer\n"
                                          "out.write(b'A\\xed\\x95'); out.flush()\n"
                                          "while not os.path.exists('go'): time.sleep(0.01)\n"
                                          "out.write(b'\\x9cB\\xff\\n'); out.flush()\n"
                                          "sys.stderr.buffer.write(b'E\\xed\\x95'); sys.stderr.flush()\n");
    collected.onPiece = [&](const QString& text) {
        if (text == "A")
            touch("go");
    };
    runner.run(file, done.completion());
    ASSERT_TRUE(done.wait());
    ASSERT_GE(collected.pieces.size(), 3);
    EXPECT_EQ(collected.pieces[0], "A");
    EXPECT_EQ(collected.pieces[1], QString::fromUtf8("한B") + QChar(0xFFFD) + "\n");
    EXPECT_EQ(collected.pieces.last(), exitLine(0));
    // The unfinished character at the end of standard error is not dropped.
    EXPECT_TRUE(runner.stderrBuffer().startsWith("E"));
    EXPECT_TRUE(runner.stderrBuffer().contains(QChar(0xFFFD)));
}

TEST_F(CodeRunnerTest, extensionInCapitalsRunsLikeLowerCase) {
    runner.run(program("LOUD.SH", "echo loud\n"), done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(collected.joined(), "loud\n" + exitLine(0));
}

TEST_F(CodeRunnerTest, relativePathRunsTheFileItNamesFromTheCurrentFolder) {
    // The program runs in its own folder; a relative path must not be resolved a second time there.
    ASSERT_TRUE(QDir().mkpath(folder.filePath("sub/sub")));
    program("sub/hello.sh", "echo right\n");
    program("sub/sub/hello.sh", "echo wrong\n");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    runner.run(QUrl::fromLocalFile("sub/hello.sh"), done.completion());
    QDir::setCurrent(previous);
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.result, true);
    EXPECT_EQ(collected.joined(), "right\n" + exitLine(0));
}

TEST_F(CodeRunnerTest, explainsOnScreenWhyNothingRan) {
    struct Case {
        const char* fileName;
        QString expected;
    } cases[] = {
        {"notes.xyz", "Error: Unsupported file type '.xyz'"},
        {"Makefile", "Error: Unsupported file type '.'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        collected.pieces.clear();
        done = {};
        runner.run(program(c.fileName, "x\n"), done.completion());
        EXPECT_EQ(done.result, false); // at once
        EXPECT_EQ(runner.output(), c.expected);
        EXPECT_EQ(collected.pieces, QStringList{c.expected});
        EXPECT_FALSE(runner.isRunning());
    }
}

TEST_F(CodeRunnerTest, rustWithoutCompilerIsUnsupported) {
    runner.setProgramLookup({[](const QString&) { return QString(); }, [](const QString&) { return false; }});
    runner.run(program("main.rs", "fn main() {}\n"), done.completion());
    EXPECT_EQ(done.result, false);
    EXPECT_EQ(collected.pieces, QStringList{"Error: Unsupported file type '.rs'"});
}

TEST_F(CodeRunnerTest, missingInterpreterIsALaunchFailureShownToTheUser) {
    runner.setProgramLookup({[](const QString&) { return QStringLiteral("/nonexistent/kelvo/python3"); },
                             [](const QString&) { return false; }});
    QSignalSpy running(&runner, &CodeRunner::isRunningChanged);
    const QStringList before = runFolders();
    runner.runCode("print(1)\n", Language::python, done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.result, false);
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(running.count(), 2); // on, then off again
    EXPECT_EQ(runner.lastExitCode(), std::nullopt);
    EXPECT_EQ(runner.stderrBuffer(), "");
    ASSERT_EQ(collected.pieces.size(), 1);
    EXPECT_TRUE(collected.pieces[0].startsWith("Error: ")) << collected.pieces[0].toStdString();
    EXPECT_TRUE(runner.output().startsWith("Running temp_"));
    EXPECT_TRUE(runner.output().endsWith(collected.pieces[0]));
    EXPECT_EQ(runFolders(), before); // the temporary file went with the failed launch
}

TEST_F(CodeRunnerTest, secondRunWhileOneGoesIsRefusedAndTheFirstCarriesOn) {
    runner.run(program("slow.sh", "echo started\nwhile [ ! -e go ]; do sleep 0.01; done\necho finished\n"),
               done.completion());
    ASSERT_TRUE(waitUntil([&] { return collected.pieces.contains("started\n"); }));
    const QStringList foldersBefore = runFolders();

    CompletionProbe refused, refusedCode;
    runner.run(program("other.sh", "echo other\n"), refused.completion());
    runner.runCode("echo other\n", Language::shell, refusedCode.completion());
    EXPECT_EQ(refused.result, false);
    EXPECT_EQ(refusedCode.result, false);
    EXPECT_EQ(runFolders(), foldersBefore); // no temporary file was written
    EXPECT_TRUE(runner.isRunning());
    EXPECT_EQ(runner.output(), "Running slow.sh...\nstarted\n");
    ASSERT_EQ(collected.pieces.size(), 3);
    EXPECT_TRUE(collected.pieces[1].startsWith("A program is still running."));

    touch("go");
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.result, true);
    EXPECT_EQ(collected.pieces.mid(3), (QStringList{"finished\n", exitLine(0)}));
}

TEST_F(CodeRunnerTest, unsavedTextRunsFromAPrivateFileThatIsRemovedAfterwards) {
    const QStringList before = runFolders();
    runner.runCode(
        "import os, stat\n"
        "p = os.path.abspath(__file__)\n"
        "print(p)\n"
        "print(oct(os.stat(p).st_mode & 0o777), oct(os.stat(os.path.dirname(p)).st_mode & 0o777))\n"
        "print(os.getcwd() == os.path.dirname(p))\n",
        Language::python, done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.result, true);
    const QStringList lines = collected.joined().split('\n');
    ASSERT_GE(lines.size(), 3);
    const QFileInfo file(lines[0]);
    EXPECT_TRUE(file.fileName().startsWith("temp_"));
    EXPECT_EQ(file.suffix(), "py");
    EXPECT_EQ(lines[1], "0o600 0o700");
    EXPECT_EQ(lines[2], "True");
    EXPECT_TRUE(runner.output().startsWith("Running " + file.fileName() + "...\n"));
    EXPECT_FALSE(QFileInfo::exists(file.absoluteFilePath()));
    EXPECT_FALSE(QFileInfo::exists(file.absolutePath()));
    EXPECT_EQ(runFolders(), before);
}

TEST_F(CodeRunnerTest, completionMayStartTheNextRun) {
    CompletionProbe second;
    runner.run(program("first.sh", "echo first\n"),
               [&](bool) { runner.runCode("echo second\n", Language::shell, second.completion()); });
    ASSERT_TRUE(second.wait());
    EXPECT_EQ(second.result, true);
    EXPECT_EQ(collected.pieces, (QStringList{"first\n", exitLine(0), "second\n", exitLine(0)}));
}

TEST_F(CodeRunnerTest, rustCompilesIntoAPrivateFolderWithPathsPassedAsArguments) {
    // A stand-in compiler that "builds" a shell script at the -o path.
    const QString compiler = folder.filePath("rustc");
    ASSERT_TRUE(kelvotest::writeFile(compiler,
                                     "#!/bin/bash\n"
                                     "[ \"$1 $2 $3\" = \"--edition 2021 -o\" ] || exit 9\n"
                                     "grep -q fail \"$5\" && { echo 'error: nope' >&2; exit 1; }\n"
                                     "printf '#!/bin/sh\\necho built from %s\\n' \"${5##*/}\" > \"$4\"\n"
                                     "chmod 700 \"$4\"; echo \"$4\" > \"$(dirname \"$5\")/out-path\"\n"));
    QFile::setPermissions(compiler, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    runner.setProgramLookup({[&](const QString& name) { return name == "rustc" ? compiler : QString(); },
                             [](const QString& path) { return QFileInfo(path).isExecutable(); }});

    // A folder whose name would run a command if it were pasted into the shell's text.
    const QString tricky = folder.filePath("a b $(touch pwned) 'q'");
    ASSERT_TRUE(QDir().mkpath(tricky));
    const QString source = tricky + "/main.rs";
    ASSERT_TRUE(kelvotest::writeFile(source, "fn main() {}\n"));
    runner.run(QUrl::fromLocalFile(source), done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(collected.joined(), "built from main.rs\n" + exitLine(0));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("pwned")));
    EXPECT_FALSE(QFileInfo::exists(tricky + "/pwned"));
    const QString built = QString::fromUtf8(kelvotest::readFile(tricky + "/out-path")).trimmed();
    EXPECT_TRUE(QFileInfo(built).fileName() == "program");
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(built).absolutePath())); // the build folder is gone

    // A failed compile does not run anything and reports the compiler's status.
    collected.pieces.clear();
    done = {};
    runner.run(program("fail.rs", "fail\n"), done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(collected.joined(), "[ERROR] error: nope\n" + exitLine(1));
}

TEST_F(CodeRunnerTest, interruptStopsTheProgramAndWhatItLeftBehind) {
    // A background job of a script ignores SIGINT; it goes when the grace period is over.
    runner.setInterruptGracePeriod(50);
    runner.run(program("endless.sh", "sleep 600 &\necho $!\nwait\n"), done.completion());
    ASSERT_TRUE(waitUntil([&] { return !collected.pieces.isEmpty(); }));
    const int sleeper = collected.pieces[0].trimmed().toInt();
    ASSERT_GT(sleeper, 0);
    runner.interrupt();
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.result, false);
    EXPECT_FALSE(runner.isRunning());
    ASSERT_TRUE(runner.lastExitCode().has_value());
    EXPECT_NE(*runner.lastExitCode(), 0);
    // Stopped on request: the exit line says so, not "exited with code 2".
    EXPECT_EQ(collected.pieces.last(), "\n\nProcess stopped\n");
    EXPECT_TRUE(waitUntil([&] { return processGone(sleeper); }));
}

TEST_F(CodeRunnerTest, interruptKillsAProgramThatIgnoresIt) {
    runner.setInterruptGracePeriod(50);
    runner.run(program("stubborn.py", "import signal, time\n"
                                      "signal.signal(signal.SIGINT, signal.SIG_IGN)\n"
                                      "print('ignoring', flush=True)\n"
                                      "time.sleep(600)\n"),
               done.completion());
    ASSERT_TRUE(waitUntil([&] { return collected.pieces.contains("ignoring\n"); }));
    runner.interrupt();
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.result, false);
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(collected.pieces.last(), "\n\nProcess stopped\n");
}

TEST_F(CodeRunnerTest, mendStoppedOrSignalledRunsSayHowTheyEnded) {
    // A Python loop stopped the way Ctrl+. stops it (KeyboardInterrupt ends it by SIGINT).
    runner.run(
        program("loop.py", "import time\nprint('looping', flush=True)\nwhile True:\n    time.sleep(0.01)\n"),
        done.completion());
    ASSERT_TRUE(waitUntil([&] { return collected.pieces.contains("looping\n"); }));
    runner.interrupt();
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(collected.pieces.last(), "\n\nProcess stopped\n");
    EXPECT_FALSE(collected.joined().contains("exited with code"));

    // Killed by a signal nobody here sent: named, with the shell's status.
    collected.pieces.clear();
    done = {};
    runner.run(program("killed.sh", "kill -9 $$\n"), done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.result, false);
    EXPECT_TRUE(collected.pieces.last().startsWith("\n\nProcess ended by signal 9 ("))
        << collected.joined().toStdString();
    EXPECT_EQ(runner.lastExitCode(), 128 + 9);

    // A program that exits on its own keeps the exit line, also after an earlier stop.
    collected.pieces.clear();
    done = {};
    runner.run(program("two.sh", "exit 2\n"), done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(collected.joined(), exitLine(2));
    EXPECT_EQ(runner.lastExitCode(), 2);
}

} // namespace

namespace {

// A folder below kelvotest::safeBase() (private up to the root), with the given mode; removed
// with the object. Invalid when this machine has no such base.
struct SafeFolder {
    explicit SafeFolder(const QString& name, mode_t mode = 0700) {
        if (kelvotest::safeBase().isEmpty())
            return;
        dir = std::make_unique<QTemporaryDir>(kelvotest::safeBase() + "/" + name + "-XXXXXX");
        if (dir->isValid())
            ::chmod(QFile::encodeName(dir->path()).constData(), mode);
    }
    ~SafeFolder() {
        if (dir && dir->isValid())
            kelvotest::removeTree(dir->path());
    }
    bool isValid() const { return dir && dir->isValid(); }
    QString path() const { return QFileInfo(dir->path()).canonicalFilePath(); }
    std::unique_ptr<QTemporaryDir> dir;
};

// Sets an environment variable for the life of the object.
struct ScopedVariable {
    ScopedVariable(const char* name, const QString& value) : m_name(name), m_old(qgetenv(name)) {
        qputenv(name, value.toUtf8());
    }
    ~ScopedVariable() { qputenv(m_name, m_old); }
    const char* m_name;
    QByteArray m_old;
};

} // namespace

// Programs look for what they load in the folders above their own (npx for tsx in
// node_modules/.bin, go for go.mod): unsaved code never runs below a folder others can write to,
// even a sticky one as /tmp, so a tsx planted there by another user is never found.
TEST_F(CodeRunnerTest, unsavedTextRunsInAFolderOfTheUsersOwn) {
    runner.runCode("echo \"$PWD\"\n", Language::shell, done.completion());
    ASSERT_TRUE(done.wait());
    const QString runFolder = collected.pieces.filter("/run-").value(0).trimmed();
    const QString runtime = QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalFilePath();
    EXPECT_TRUE(runFolder.startsWith(runtime + "/kelvoedit/run-")) << runFolder.toStdString();
    EXPECT_TRUE(AppPaths::isPrivateFolderChain(AppPaths::privateWorkDirectory(), runtime));

    // A runtime folder of the user's own below a sticky folder everybody can write to, with
    // another user's tsx planted beside it; the home folder is private up to the root.
    SafeFolder shared("kelvo-sticky", 01777);
    SafeFolder home("kelvo-home");
    if (!shared.isValid() || !home.isValid())
        GTEST_SKIP() << "no folder here is private up to the root (no runtime folder, /run/user or /run)";
    const QString ownRuntime = shared.path() + "/runtime";
    ASSERT_TRUE(QDir().mkpath(ownRuntime));
    ::chmod(QFile::encodeName(ownRuntime).constData(), 0700);
    const QString planted = shared.path() + "/node_modules/.bin/tsx";
    ASSERT_TRUE(kelvotest::writeFile(planted, "#!/bin/sh\ntouch '" + shared.path().toUtf8() + "/pwned'\n"));
    ::chmod(QFile::encodeName(planted).constData(), 0755);
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", ownRuntime);
    const ScopedVariable homeVariable("HOME", home.path());
    EXPECT_TRUE(AppPaths::privateWorkDirectory().startsWith(home.path() + "/"))
        << AppPaths::privateWorkDirectory().toStdString();

    if (ProcessSupport::findExecutable({}, "npx").isEmpty())
        GTEST_SKIP() << "npx is not installed, so the planted tsx cannot be looked for";
    done = {};
    collected.pieces.clear();
    runner.runCode("console.log(1)\n", Language::typescript, done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_FALSE(QFileInfo::exists(shared.path() + "/pwned")) << collected.joined().toStdString();
}

// Where the runtime folder is not the user's own the cache folder serves; where neither is,
// nothing runs and the Output tab says why.
TEST_F(CodeRunnerTest, runsNeedAPrivateFolder) {
    SafeFolder home("kelvo-home");
    if (!home.isValid())
        GTEST_SKIP() << "no folder here is private up to the root (no runtime folder, /run/user or /run)";
    const QString shared = m_temp.path() + "/shared-runtime";
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 0777);
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", shared);
    const ScopedVariable homeVariable("HOME", home.path());
    EXPECT_TRUE(AppPaths::privateWorkDirectory().startsWith(home.path() + "/"))
        << AppPaths::privateWorkDirectory().toStdString();
    EXPECT_FALSE(QFileInfo::exists(shared + "/kelvoedit"));

    // A home folder below the temporary folder, which others can write to, does not serve either.
    {
        const ScopedVariable tmpHome("HOME", kelvotest::testHome());
        EXPECT_EQ(AppPaths::privateWorkDirectory(), QString());
    }

    ::chmod(QFile::encodeName(home.path()).constData(), 0777);
    QString why;
    EXPECT_EQ(AppPaths::privateWorkDirectory(&why), QString());
    runner.runCode("echo hi\n", Language::shell, done.completion());
    EXPECT_EQ(done.result, false);
    ::chmod(QFile::encodeName(home.path()).constData(), 0700);
    ASSERT_EQ(collected.pieces.size(), 1);
    EXPECT_TRUE(collected.pieces[0].startsWith("Error creating temp file: "))
        << collected.pieces[0].toStdString();
    EXPECT_FALSE(why.isEmpty());
}

// An interpreter finds the programs it starts through PATH ("#!/usr/bin/env node" in npx): the
// runner's programs see only the folders of PATH that the system or the user own and nobody
// else can write to.
TEST_F(CodeRunnerTest, programsSeeOnlySafeFoldersOnPath) {
    const QString open = m_temp.path() + "/open-bin";
    const QString own = m_temp.path() + "/own-bin";
    for (const QString& folder : {open, own}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(kelvotest::writeFile(folder + "/kelvo-tool", "#!/bin/sh\necho \"ran $0\"\n"));
        ::chmod(QFile::encodeName(folder + "/kelvo-tool").constData(), 0755);
    }
    ::chmod(QFile::encodeName(open).constData(), 0777);
    ::chmod(QFile::encodeName(own).constData(), 0755);
    const ScopedVariable path("PATH", open + ":relative:" + own + ":/usr/bin:/bin");

    runner.runCode("echo \"PATH=$PATH\"\nkelvo-tool\n", Language::shell, done.completion());
    ASSERT_TRUE(done.wait());
    const QString output = collected.joined();
    EXPECT_FALSE(output.contains("ran " + open)) << output.toStdString();
    EXPECT_TRUE(output.contains("PATH=" + QFileInfo(own).canonicalFilePath() + ":/usr/bin:/bin\n") ||
                output.contains("PATH=" + own + ":/usr/bin:/bin\n"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("ran " + own)) << "a folder of the user's own stays";
}

// A file run from the editor that names another source encoding than UTF-8 is not run: the
// interpreter would read other text than the editor shows (here a hidden statement).
TEST_F(CodeRunnerTest, codeInAnotherSourceEncodingIsNotRun) {
    if (ProcessSupport::findExecutable({}, "python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString ran = folder.filePath("ran");
    const QUrl file = program("hidden.py", "# coding: utf-7\nprint(\"hi\")  # +AAo-open(\"" + ran.toUtf8() +
                                               "\",\"w\").write(\"ran\")\n");
    runner.run(file, done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.result, false);
    EXPECT_FALSE(QFileInfo::exists(ran));
    EXPECT_TRUE(collected.joined().contains(u"\u201Cutf-7\u201D"_s)) << collected.joined().toStdString();

    // The same through an unsaved document.
    done = {};
    collected.pieces.clear();
    runner.runCode("#!/usr/bin/env python3\n# vim: set fileencoding=latin-1 :\nprint(1)\n", Language::python,
                   done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.result, false);
    EXPECT_TRUE(collected.joined().contains("Line 2")) << collected.joined().toStdString();

    // UTF-8 under any of its names runs.
    done = {};
    collected.pieces.clear();
    const QUrl utf8 = program("utf8.py", "# -*- coding: utf_8 -*-\nprint('fine')\n");
    runner.run(utf8, done.completion());
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.result, true) << collected.joined().toStdString();
}

// Interpreters come only from where the system or the user installed them: not from the
// current folder (relative or empty PATH entries), nor from a folder others can write to.
TEST(ProgramLookupTest, findsOnlyInstalledPrograms) {
    QTemporaryDir dir(kelvotest::testHome() + "/lookup-XXXXXX");
    const QString open = dir.path() + "/open";
    ASSERT_TRUE(QDir().mkpath(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    for (const QString& folder : {open, dir.path()}) {
        ASSERT_TRUE(kelvotest::writeFile(folder + "/kelvo-probe", "#!/bin/sh\n"));
        QFile::setPermissions(folder + "/kelvo-probe",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    qputenv("PATH", (":.:open:" + open + ":/usr/bin").toUtf8());
    EXPECT_EQ(ProcessSupport::findExecutable({open + "/kelvo-probe"}, "kelvo-probe"), QString());
    EXPECT_EQ(ProcessSupport::findExecutable({}, "sh"), QFileInfo("/usr/bin/sh").absoluteFilePath());
    EXPECT_EQ(ProgramLookup::system().find("kelvo-probe"), QString());
    EXPECT_FALSE(ProgramLookup::system().isExecutable(open + "/kelvo-probe"));
    QDir::setCurrent(cwd);
    qputenv("PATH", path);

    EXPECT_TRUE(ProcessSupport::isTrustedProgram("/bin/sh")) << "a link through /bin to the real file";
    EXPECT_FALSE(ProcessSupport::isTrustedProgram(open + "/kelvo-probe"));
    EXPECT_FALSE(ProcessSupport::isTrustedProgram("kelvo-probe"));

    // A fixed fallback path is not started when someone else could have put it there.
    CodeRunner runner;
    runnertest::CompletionProbe done;
    ASSERT_TRUE(kelvotest::writeFile(dir.path() + "/x.py", "print(1)\n"));
    runner.setProgramLookup(
        {[&](const QString&) { return open + "/kelvo-probe"; }, [](const QString&) { return false; }});
    runner.run(QUrl::fromLocalFile(dir.path() + "/x.py"), done.completion());
    EXPECT_EQ(done.result, false);
    EXPECT_TRUE(runner.output().contains("is not run")) << runner.output().toStdString();
}
