/*
 * Runs the desktop-entry install script against a throwaway home whose data and config folders are
 * redirected through HOME, XDG_DATA_HOME and XDG_CONFIG_HOME, then reads back what it wrote. The
 * first test checks three things: the entry's Exec line quotes an awkward path so a desktop
 * recovers it exactly, the link scheme's default handler in mimeapps.list now points at the entry
 * while other associations stay, and a second run leaves both files byte for byte the same. The
 * second test checks that a missing executable gives exit code 2 and writes no entry.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The script is found relative to the test data folder; cleanPath folds the two ".." steps so the
// path is plain when handed to bash.
const QString script =
    QDir::cleanPath(QStringLiteral(KELVO_TEST_DATA_DIR "/../../scripts/install-desktop-entry.sh"));

// The program of an Exec= value written as one quoted argument, as a desktop reads it.
QString programOfExec(const QString& exec) {
    // Exec values are unescaped twice. First at the string level, where a backslash takes the next
    // character literally; for example, the file text \\" becomes \" here and then " in the
    // quoting pass. A trailing lone backslash is kept as it is.
    QString unescaped; // the string escape first
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size())
            ++i;
        unescaped += exec[i];
    }
    // "%%" is the field-code form of a literal percent sign, so it is undone only after the string
    // escapes.
    unescaped.replace("%%", "%");
    // An unquoted program is treated as not matching, so the test demands that the script always
    // quotes it.
    if (!unescaped.startsWith(u'"'))
        return {};
    QString program; // then the quoting
    // Starts just past the opening quote and stops at the first unescaped quote; a value with no
    // closing quote yields an empty string at the end.
    for (qsizetype i = 1; i < unescaped.size(); ++i) {
        if (unescaped[i] == u'"')
            return program;
        if (unescaped[i] == u'\\' && i + 1 < unescaped.size())
            ++i;
        program += unescaped[i];
    }
    return {};
}

// Returns the script's exit code, or -1 when bash did not exit normally.
int install(const QString& home, const QString& exe) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    process.setProcessEnvironment(env);
    // The script's stderr goes straight to the test's stderr, so its messages show up next to a
    // failing assertion.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("bash", {script, exe});
    process.waitForFinished(60000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

TEST(DesktopEntry, registersTheExecutableAndTheLinkScheme) {
    QTemporaryDir home(kelvotest::testHome() + "/desktop-XXXXXX");
    // The folder name holds a double quote, $, a backtick and a backslash, each of which the Exec
    // quoting has to escape.
    const QString folder = home.path() + "/odd \"dir\" $HOME `x` \\back";
    const QString exe = folder + "/KelvoEdit";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy("/bin/true", exe));
    // Seeds an existing mimeapps.list with another scheme handler (old.desktop) and unrelated
    // associations in both sections, so replacement and preservation can both be checked.
    ASSERT_TRUE(
        kelvotest::writeFile(home.path() + "/config/mimeapps.list",
                             "[Added Associations]\ntext/plain=gedit.desktop\n[Default Applications]\n"
                             "x-scheme-handler/kelvoedit=old.desktop\ntext/html=browser.desktop\n"));

    ASSERT_EQ(install(home.path(), exe), 0);
    const QString entryPath = home.path() + "/data/applications/kelvoedit.desktop";
    const QString entry = QString::fromUtf8(kelvotest::readFile(entryPath));
    EXPECT_TRUE(entry.contains("\nMimeType=x-scheme-handler/kelvoedit;")) << entry.toStdString();
    const qsizetype execAt = entry.indexOf("\nExec=");
    ASSERT_GE(execAt, 0);
    // Skips the six characters of "\nExec=" and takes the text up to the following newline.
    const QString execLine = entry.mid(execAt + 6, entry.indexOf(u'\n', execAt + 1) - execAt - 6);
    EXPECT_TRUE(execLine.endsWith(" %U"));
    EXPECT_EQ(programOfExec(execLine), exe) << execLine.toStdString();

    // desktop-file-validate is used only when it is installed; without it the entry's syntax is
    // not checked.
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validator.isEmpty()) {
        QByteArray out;
        EXPECT_EQ(kelvotest::runProgram(validator, {entryPath}, {}, &out), 0) << out.toStdString();
    }

    // The scheme's default handler is now this entry; other associations are kept.
    const QString mimeapps = QString::fromUtf8(kelvotest::readFile(home.path() + "/config/mimeapps.list"));
    EXPECT_TRUE(mimeapps.contains("x-scheme-handler/kelvoedit=kelvoedit.desktop")) << mimeapps.toStdString();
    EXPECT_FALSE(mimeapps.contains("old.desktop"));
    EXPECT_TRUE(mimeapps.contains("text/html=browser.desktop"));
    EXPECT_TRUE(mimeapps.contains("text/plain=gedit.desktop"));

    // Running it again changes nothing.
    ASSERT_EQ(install(home.path(), exe), 0);
    // Comparing the whole file, not just key lines, proves the second install appends and reorders
    // nothing.
    EXPECT_EQ(QString::fromUtf8(kelvotest::readFile(entryPath)), entry);
    EXPECT_EQ(QString::fromUtf8(kelvotest::readFile(home.path() + "/config/mimeapps.list")), mimeapps);
}

TEST(DesktopEntry, refusesAMissingExecutable) {
    QTemporaryDir home(kelvotest::testHome() + "/desktop-XXXXXX");
    ASSERT_TRUE(QFile::exists(script));
    // Exit code 2 is the refusal this test expects for a path that does not exist.
    EXPECT_EQ(install(home.path(), home.path() + "/nothing-here"), 2);
    EXPECT_FALSE(QFile::exists(home.path() + "/data/applications/kelvoedit.desktop"));
}
