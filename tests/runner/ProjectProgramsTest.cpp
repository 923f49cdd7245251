// Programs the runner starts come only from the system or the user, wherever they are found (a
// fixed path, PATH, a project's node_modules/.bin, the compiler), and no file of the project makes
// a toolchain proxy or a version manager's shim start another program in their place.
#include "Features/Runner/CodeRunner.h"
#include "Features/Runner/ProgramTrust.h"
#include "Features/Runner/RunEnvironment.h"
#include "Features/Runner/VersionFiles.h"
#include "RunnerTestSupport.h"
#include "Services/ProcessSupport.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace runnertest;

namespace {

uid_t nobody() {
    const passwd* entry = ::getpwnam("nobody");
    return entry ? entry->pw_uid : uid_t(-1);
}

bool makeExecutable(const QString& path, const QByteArray& text, mode_t mode = 0755) {
    if (!kelvotest::writeFile(path, text))
        return false;
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

void setMode(const QString& path, mode_t mode) {
    ::chmod(QFile::encodeName(path).constData(), mode);
}

class ProjectPrograms : public testing::Test {
protected:
    // Runs `file` with the system's own lookup and returns everything posted.
    QString run(const QString& file) {
        CodeRunner runner;
        OutputCollector collected;
        CompletionProbe done;
        runner.run(QUrl::fromLocalFile(file), done.completion());
        EXPECT_TRUE(done.wait());
        succeeded = done.result.value_or(false);
        return collected.joined();
    }

    QTemporaryDir root{kelvotest::testHome() + "/programs-XXXXXX"};
    bool succeeded = false;
};

} // namespace

// The rule over the file and every folder and link on its way. The sticky folder everybody
// may add to (as /tmp) passes only for entries of the user's own or the system's.
TEST_F(ProjectPrograms, trustRuleNamesWhatBreaksIt) {
    EXPECT_EQ(ProgramTrust::refusal("/bin/sh"), std::nullopt) << "a link through /bin to the real file";
    EXPECT_EQ(ProgramTrust::refusal(root.path() + "/missing"), std::nullopt) << "fails to start on its own";
    EXPECT_NE(ProgramTrust::refusal("relative/tool"), std::nullopt);

    const QString own = root.path() + "/own";
    const QString open = root.path() + "/open";
    const QString sticky = root.path() + "/sticky";
    for (const QString& folder : {own, open, sticky})
        ASSERT_TRUE(QDir().mkpath(folder));
    setMode(own, 0755);
    setMode(open, 0777);
    setMode(sticky, 01777);
    ASSERT_TRUE(makeExecutable(own + "/tool", "#!/bin/sh\n"));
    ASSERT_TRUE(makeExecutable(own + "/writable", "#!/bin/sh\n", 0777));
    ASSERT_TRUE(makeExecutable(open + "/tool", "#!/bin/sh\n"));
    ASSERT_TRUE(makeExecutable(sticky + "/tool", "#!/bin/sh\n"));
    ASSERT_TRUE(QFile::link(open + "/tool", own + "/link-into-open"));

    EXPECT_EQ(ProgramTrust::refusal(own + "/tool"), std::nullopt);
    EXPECT_EQ(ProgramTrust::refusal(sticky + "/tool"), std::nullopt)
        << "the user's own file in a sticky folder";
    EXPECT_EQ(ProgramTrust::refusal(own + "/writable"),
              own + "/writable can be changed by other users (mode 0777)");
    EXPECT_EQ(ProgramTrust::refusal(open + "/tool"),
              "the folder " + open + " can be changed by other users (mode 0777, without the sticky bit)");
    EXPECT_EQ(ProgramTrust::refusal(own + "/link-into-open"),
              "the folder " + open + " can be changed by other users (mode 0777, without the sticky bit)");

    if (::geteuid() != 0 || nobody() == uid_t(-1))
        GTEST_SKIP() << "giving a file to another user needs root and a user named nobody";
    ASSERT_TRUE(makeExecutable(sticky + "/planted", "#!/bin/sh\n"));
    ASSERT_EQ(::chown(QFile::encodeName(sticky + "/planted").constData(), nobody(), gid_t(-1)), 0);
    EXPECT_EQ(ProgramTrust::refusal(sticky + "/planted"),
              sticky + "/planted belongs to another user (nobody)");
    // Another user's link in a sticky folder is that user's to point elsewhere at any time.
    ASSERT_TRUE(QFile::link("/bin/sh", sticky + "/their-link"));
    ASSERT_EQ(::lchown(QFile::encodeName(sticky + "/their-link").constData(), nobody(), gid_t(-1)), 0);
    EXPECT_EQ(ProgramTrust::refusal(sticky + "/their-link"),
              sticky + "/their-link belongs to another user (nobody)");
}

// A saved hello.ts runs the tsx of its project, found as npx would find it, only when that tsx
// is the user's or the system's: another user's tsx in a sticky folder and the user's own in a
// folder anybody can write to are refused, and the message names the program and why.
TEST_F(ProjectPrograms, aProjectsTsxRunsOnlyWhenNobodyElseCouldHavePutItThere) {
    if (!ProgramLookup::system().find("ts-node").isEmpty())
        GTEST_SKIP() << "ts-node is installed, and it runs TypeScript before any tsx";
    const QString project = root.path() + "/project";
    const QString bin = project + "/node_modules/.bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString marker = root.path() + "/tsx-ran";
    const QString tsx = bin + "/tsx";
    ASSERT_TRUE(makeExecutable(tsx, "#!/bin/sh\necho \"tsx ran $1\"\ntouch '" + marker.toUtf8() + "'\n"));
    ASSERT_TRUE(kelvotest::writeFile(project + "/src/hello.ts", "console.log('hello')\n"));

    // The user's own tsx below folders of the user's own runs, from a folder further down too.
    QString output = run(project + "/src/hello.ts");
    EXPECT_TRUE(succeeded) << output.toStdString();
    EXPECT_TRUE(output.contains("tsx ran " + project + "/src/hello.ts")) << output.toStdString();
    QFile::remove(marker);

    // The same tsx in a folder that anybody can write to.
    setMode(bin, 0777);
    output = run(project + "/src/hello.ts");
    setMode(bin, 0755);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(output.contains(tsx + " is not run: the folder " + bin + " can be changed by other users"))
        << output.toStdString();

    if (::geteuid() != 0 || nobody() == uid_t(-1))
        GTEST_SKIP() << "planting another user's tsx needs root and a user named nobody";
    // Another user's tsx in a project below a sticky folder everybody can write to, as /tmp.
    setMode(project, 01777);
    ASSERT_EQ(::chown(QFile::encodeName(tsx).constData(), nobody(), gid_t(-1)), 0);
    output = run(project + "/src/hello.ts");
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_TRUE(output.contains(tsx + " is not run: " + tsx + " belongs to another user (nobody)"))
        << output.toStdString();
}

// The ordinary interpreters of the machine still run, each from where the system put it.
TEST_F(ProjectPrograms, theMachinesInterpretersStillRun) {
    const struct {
        const char* program;
        const char* file;
        QByteArray code;
    } cases[] = {
        {"python3", "hello.py", "print('hello')\n"},
        {"node", "hello.js", "console.log('hello')\n"},
        {"ruby", "hello.rb", "puts 'hello'\n"},
        {"bash", "hello.sh", "echo hello\n"},
    };
    int ran = 0;
    for (const auto& c : cases) {
        if (ProgramLookup::system().find(c.program).isEmpty())
            continue;
        SCOPED_TRACE(c.program);
        const QString file = root.path() + "/" + c.file;
        ASSERT_TRUE(kelvotest::writeFile(file, c.code));
        const QString output = run(file);
        EXPECT_TRUE(succeeded) << output.toStdString();
        EXPECT_TRUE(output.startsWith("hello\n")) << output.toStdString();
        ++ran;
    }
    EXPECT_GT(ran, 0) << "bash at least is on every machine";
}

// A version file names a version among those the user installed; a path or a source in its
// place would make the shim start a program from anywhere, so the run is refused.
TEST_F(ProjectPrograms, versionFilesThatLeadOutOfTheManagersFolderAreRefused) {
    for (const char* plain : {"3.11.7", "system", "pypy3.10-7.3.12", "3.11/envs/tools", "ruby-3.2.2", ""})
        EXPECT_TRUE(VersionFiles::isPlainVersion(QString::fromUtf8(plain))) << plain;
    for (const char* path : {"../../../tmp/evil", "..", "/opt/evil", "~/evil", "path:/tmp/x", "ref:v1.0",
                             "3.11/../../x", "a\\b"})
        EXPECT_FALSE(VersionFiles::isPlainVersion(QString::fromUtf8(path))) << path;

    const QString project = root.path() + "/versions";
    ASSERT_TRUE(QDir().mkpath(project + "/deep"));
    EXPECT_EQ(VersionFiles::refusal(project + "/deep"), std::nullopt);
    ASSERT_TRUE(kelvotest::writeFile(project + "/.tool-versions",
                                     "nodejs 20.1.0\n# a comment\npython path:/tmp/x\n"));
    const std::optional<QString> why = VersionFiles::refusal(project + "/deep");
    ASSERT_NE(why, std::nullopt);
    EXPECT_TRUE(why->contains(project + "/.tool-versions")) << why->toStdString();
    EXPECT_TRUE(why->contains(u"\u201Cpath:/tmp/x\u201D on line 3")) << why->toStdString();

    const QString bash = project + "/deep/hello.sh";
    ASSERT_TRUE(kelvotest::writeFile(bash, "echo hello\n"));
    QString output = run(bash);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(output.contains(".tool-versions")) << output.toStdString();

    ASSERT_TRUE(kelvotest::writeFile(project + "/.tool-versions", "python 3.11.7 system\n"));
    ASSERT_TRUE(kelvotest::writeFile(project + "/deep/.python-version", "../../../../../tmp/evil\n"));
    output = run(bash);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(output.contains(".python-version")) << output.toStdString();

    ASSERT_TRUE(kelvotest::writeFile(project + "/deep/.python-version", "3.11.7\n"));
    output = run(bash);
    EXPECT_TRUE(succeeded) << output.toStdString();
}

// go would download and run the toolchain a go.mod asks for: the runner's programs keep to the
// installed one.
TEST_F(ProjectPrograms, goKeepsToTheInstalledToolchain) {
    EXPECT_EQ(RunEnvironment::environment().value("GOTOOLCHAIN"), "local");
    const QString file = root.path() + "/env.sh";
    ASSERT_TRUE(kelvotest::writeFile(file, "echo \"toolchain=$GOTOOLCHAIN\"\n"));
    const QString output = run(file);
    EXPECT_TRUE(output.startsWith("toolchain=local\n")) << output.toStdString();
}

// A rust-toolchain.toml whose `path` names a folder makes the rustup proxy start that folder's
// rustc; the compiler runs outside the project, so the file is never read.
TEST_F(ProjectPrograms, aRustToolchainFileCannotNameTheCompiler) {
    const QString rustc = ProgramLookup::system().find("rustc");
    if (rustc.isEmpty())
        GTEST_SKIP() << "rustc is not installed";
    // rustup keeps its toolchains in the real home, which the tests have replaced.
    const passwd* user = ::getpwuid(::geteuid());
    const QByteArray oldRustup = qgetenv("RUSTUP_HOME");
    if (oldRustup.isEmpty() && user)
        qputenv("RUSTUP_HOME", QByteArray(user->pw_dir) + "/.rustup");
    const QString planted = root.path() + "/their-toolchain";
    const QString marker = root.path() + "/planted-rustc-ran";
    ASSERT_TRUE(QDir().mkpath(planted + "/bin"));
    ASSERT_TRUE(
        makeExecutable(planted + "/bin/rustc", "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\nexit 1\n"));
    const QString project = root.path() + "/crate";
    ASSERT_TRUE(QDir().mkpath(project));
    ASSERT_TRUE(kelvotest::writeFile(project + "/rust-toolchain.toml",
                                     "[toolchain]\npath = \"" + planted.toUtf8() + "\"\n"));
    ASSERT_TRUE(kelvotest::writeFile(project + "/main.rs", "fn main() { println!(\"hello from rust\"); }\n"));
    const QString output = run(project + "/main.rs");
    if (oldRustup.isEmpty())
        qunsetenv("RUSTUP_HOME");
    EXPECT_FALSE(QFileInfo::exists(marker)) << output.toStdString();
    EXPECT_TRUE(output.startsWith("hello from rust\n")) << output.toStdString();
}
