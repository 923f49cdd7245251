/*
 * Checks how InterpreterTable turns a file's extension into the RunnerConfig that runs it. Most
 * cases go through runnerFor with a fake ProgramLookup. Each row fixes which names the lookup
 * finds and which fixed paths count as executable, and the expected config shows which answer wins
 * and which fixed path is the fallback. A TypeScript file also searches node_modules/.bin folders
 * upward from its folder before the lookup. The last tests use the real file system: the ordered
 * candidate folders, and findExecutable on programs in the test home and on the machine.
 */
#include "Features/Runner/InterpreterTable.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Programs that "exist" by name and fixed paths that "are executable".
ProgramLookup fakeLookup(const QHash<QString, QString>& programs, const QSet<QString>& executables = {}) {
    // Both lambdas capture copies, so the returned lookup stays valid after the caller's hash and
    // set are gone. QHash::value gives an empty string for a missing name, which is how "not
    // found" is expressed.
    return {[programs](const QString& name) { return programs.value(name); },
            [executables](const QString& path) { return executables.contains(path); }};
}

// One row of the table. An empty optional in expected means runnerFor finds no way to run the
// extension, as for rust without rustc, txt, or no extension.
struct TableCase {
    const char* name;
    QString extension;
    QHash<QString, QString> programs;
    QSet<QString> executables;
    std::optional<RunnerConfig> expected;
    // Lets gtest print a failing row by its name instead of dumping the struct's bytes.
    friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

class InterpreterTableRows : public testing::TestWithParam<TableCase> {};

TEST_P(InterpreterTableRows, choosesProgramAndArguments) {
    const TableCase& c = GetParam();
    EXPECT_EQ(InterpreterTable::runnerFor(c.extension, fakeLookup(c.programs, c.executables)), c.expected);
}

const char* const rustLine = R"((cd -- "${3%/*}" && "$1" --edition 2021 -o "$3" "$2") && "$3")";

// Rows show the order of choices: ts-node wins over tsx, npx alone falls back to
// /usr/local/bin/tsx, zsh falls back to /bin/bash then /bin/sh, and an executable /usr/bin/swift
// wins over the lookup's swift. Names must be unique identifiers because they become test names.
INSTANTIATE_TEST_SUITE_P(
    InterpreterTable, InterpreterTableRows,
    testing::Values(
        TableCase{"python_found",
                  "py",
                  {{"python3", "/opt/py/python3"}},
                  {},
                  RunnerConfig{"/opt/py/python3", {"-u"}}},
        TableCase{"python_fallback", "py", {}, {}, RunnerConfig{"/usr/bin/python3", {"-u"}}},
        TableCase{"node_fallback", "js", {}, {}, RunnerConfig{"/usr/local/bin/node", {}}},
        TableCase{"typescript_tsNode",
                  "ts",
                  {{"ts-node", "/x/ts-node"}, {"npx", "/x/npx"}},
                  {},
                  RunnerConfig{"/x/ts-node", {}}},
        TableCase{"typescript_tsxWithoutNpx",
                  "ts",
                  {{"npx", "/x/npx"}, {"tsx", "/x/tsx"}},
                  {},
                  RunnerConfig{"/x/tsx", {}}},
        TableCase{
            "typescript_tsxFallback", "ts", {{"npx", "/x/npx"}}, {}, RunnerConfig{"/usr/local/bin/tsx", {}}},
        TableCase{"shell", "sh", {}, {}, RunnerConfig{"/bin/bash", {}}},
        TableCase{"bash", "bash", {}, {}, RunnerConfig{"/bin/bash", {}}},
        TableCase{"zsh_present", "zsh", {}, {"/bin/zsh", "/bin/bash"}, RunnerConfig{"/bin/zsh", {}}},
        TableCase{"zsh_missing_bash", "zsh", {}, {"/bin/bash"}, RunnerConfig{"/bin/bash", {}}},
        TableCase{"zsh_missing_sh", "zsh", {}, {}, RunnerConfig{"/bin/sh", {}}},
        TableCase{"ruby_fallback", "rb", {}, {}, RunnerConfig{"/usr/bin/ruby", {}}},
        TableCase{"php_fallback", "php", {}, {}, RunnerConfig{"/usr/local/bin/php", {}}},
        TableCase{"swift_fixedPath",
                  "swift",
                  {{"swift", "/opt/swift"}},
                  {"/usr/bin/swift"},
                  RunnerConfig{"/usr/bin/swift", {}}},
        TableCase{
            "swift_throughPath", "swift", {{"swift", "/opt/swift"}}, {}, RunnerConfig{"/opt/swift", {}}},
        TableCase{"swift_nowhere", "swift", {}, {}, RunnerConfig{"/usr/bin/swift", {}}},
        TableCase{"go_run", "go", {{"go", "/x/go"}}, {}, RunnerConfig{"/x/go", {"run"}}},
        TableCase{"go_fallback", "go", {}, {}, RunnerConfig{"/usr/local/go/bin/go", {"run"}}},
        TableCase{"rust_compilesThroughShellArguments",
                  "rs",
                  {{"rustc", "/x/rustc"}},
                  {"/bin/bash"},
                  RunnerConfig{"/bin/bash", {"-c", rustLine, "sh", "/x/rustc"}, true, "/x/rustc"}},
        TableCase{"rust_withoutRustc", "rs", {}, {"/bin/bash"}, std::nullopt},
        TableCase{"plainText", "txt", {{"python3", "/x/python3"}}, {}, std::nullopt},
        TableCase{"noExtension", "", {}, {}, std::nullopt}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

// TypeScript takes the tsx of the project that holds the file, as npx would: the nearest
// node_modules/.bin at or above the file's folder, before the lookup.
TEST(InterpreterTable, typeScriptTakesTheNearestProjectsTsx) {
    QTemporaryDir dir(kelvotest::testHome() + "/tsx-XXXXXX");
    const QString outer = dir.path() + "/node_modules/.bin/tsx";
    const QString inner = dir.path() + "/app/node_modules/.bin/tsx";
    ASSERT_TRUE(kelvotest::writeFile(outer, "#!/bin/sh\n"));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/app/src/deep"));
    const ProgramLookup lookup = fakeLookup({{"tsx", "/x/tsx"}});
    // Only the outer tsx exists, so the upward walk from app/src/deep finds it ahead of the
    // lookup's /x/tsx.
    EXPECT_EQ(InterpreterTable::runnerFor("ts", lookup, dir.path() + "/app/src/deep"),
              (RunnerConfig{outer, {}}));
    ASSERT_TRUE(kelvotest::writeFile(inner, "#!/bin/sh\n"));
    EXPECT_EQ(InterpreterTable::runnerFor("ts", lookup, dir.path() + "/app/src/deep"),
              (RunnerConfig{inner, {}}));
    // From / there is no node_modules folder, so the lookup's answer is used.
    EXPECT_EQ(InterpreterTable::runnerFor("ts", lookup, "/"), (RunnerConfig{"/x/tsx", {}}));
    EXPECT_EQ(InterpreterTable::nearestProjectProgram(dir.path(), "tsx"), outer);
}

TEST(InterpreterTable, looksInTheFixedFoldersInOrderThenTheHomeFolder) {
    EXPECT_EQ(InterpreterTable::candidatePaths("node"),
              (QStringList{"/usr/local/bin/node", "/usr/bin/node", "/opt/homebrew/bin/node",
                           "/opt/local/bin/node", kelvotest::testHome() + "/.local/bin/node"}));
}

TEST(InterpreterTable, findsAProgramInTheHomeFolderAndThroughPath) {
    const QString own = kelvotest::testHome() + "/.local/bin/kelvo-own-tool";
    ASSERT_TRUE(kelvotest::writeFile(own, "#!/bin/sh\n"));
    QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(InterpreterTable::findExecutable("kelvo-own-tool"), own);
    EXPECT_EQ(InterpreterTable::findExecutable("bash"), "/usr/bin/bash");
    // An unknown name yields an empty string, not a fallback path.
    EXPECT_TRUE(InterpreterTable::findExecutable("kelvo-no-such-program").isEmpty());
}

} // namespace
