#include "Eventually.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString script =
    QDir::cleanPath(QStringLiteral(KELVO_TEST_DATA_DIR "/../../scripts/install-desktop-entry.sh"));

struct Installed {
    int status = -1;
    QString errors;
};

// The path's bytes as printf's %b escapes, so a name that is not UTF-8 reaches the script whole
// (a QProcess argument is text).
QString escapedBytes(const QByteArray& bytes) {
    QString escaped;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x20 || value >= 0x7f || byte == '\\')
            escaped += QStringLiteral("\\x%1").arg(value, 2, 16, QLatin1Char('0'));
        else
            escaped += QLatin1Char(byte);
    }
    return escaped;
}

Installed install(const QString& home, const QByteArray& exe) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    process.setProcessEnvironment(env);
    process.start("bash", {"-c", R"(exe=$(printf '%bx' "$2") && exec bash "$1" "${exe%x}")", "bash", script,
                           escapedBytes(exe)});
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// Makes `folder` (raw bytes below `home`) with an executable KelvoEdit in it that writes its
// arguments, one per line, to home/arguments; returns the executable's path.
QByteArray plantExecutable(const QString& home, const QByteArray& folder) {
    const QByteArray dir = QFile::encodeName(home) + "/" + folder;
    ::mkdir(dir.constData(), 0755);
    const QByteArray exe = dir + "/KelvoEdit";
    // By the bytes of the name: a name that is not UTF-8 has no QString of its own.
    const QByteArray text =
        "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + QFile::encodeName(home) + "/arguments'\n";
    const int fd = ::open(exe.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
        ::close(fd);
    }
    return exe;
}

struct RefusedCase {
    const char* name;
    QByteArray folder;
    const char* reason;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class DesktopEntryRefusedPaths : public testing::TestWithParam<RefusedCase> {};

} // namespace

// A path the desktop entry cannot hold is refused with the reason, and nothing is written: a
// line break would add keys of its own (here a second Exec= line that a desktop would run).
TEST_P(DesktopEntryRefusedPaths, refusesWithAReasonAndWritesNothing) {
    const RefusedCase& c = GetParam();
    QTemporaryDir home(kelvotest::testHome() + "/entry-XXXXXX");
    const QByteArray exe = plantExecutable(home.path(), c.folder);
    const Installed installed = install(home.path(), exe);
    EXPECT_EQ(installed.status, 3) << installed.errors.toStdString();
    EXPECT_TRUE(installed.errors.contains(QLatin1String(c.reason))) << installed.errors.toStdString();
    EXPECT_FALSE(QFile::exists(home.path() + "/data/applications/kelvoedit.desktop"));
    EXPECT_FALSE(QFile::exists(home.path() + "/config/mimeapps.list"));
}

INSTANTIATE_TEST_SUITE_P(
    DesktopEntry, DesktopEntryRefusedPaths,
    testing::Values(RefusedCase{"lineFeedWithAnExecLine", "nl\nExec=touch X", "line break"},
                    RefusedCase{"carriageReturn", "cr\rName=x", "control character"},
                    RefusedCase{"escape", "esc\x1b[31m", "control character"},
                    RefusedCase{"percent", "50% done", "holds %"},
                    RefusedCase{"notUtf8", "latin\xe9", "not UTF-8"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Spaces, quotes, $, ` and \ are quoted and escaped as the format says, and a desktop starts
// exactly that program with the link as its one argument.
TEST(DesktopEntry, quotedPathStartsExactlyThatProgram) {
    QTemporaryDir home(kelvotest::testHome() + "/entry-XXXXXX");
    const QByteArray exe = plantExecutable(home.path(), "with space \"double\" 'single' $HOME `id` \\back");
    const Installed installed = install(home.path(), exe);
    ASSERT_EQ(installed.status, 0) << installed.errors.toStdString();
    const QString entry = home.path() + "/data/applications/kelvoedit.desktop";
    const QByteArray text = kelvotest::readFile(entry);
    EXPECT_EQ(text.count("\nExec="), 1) << text.toStdString();

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validator.isEmpty()) {
        QByteArray out;
        EXPECT_EQ(kelvotest::runProgram(validator, {entry}, {}, &out), 0) << out.toStdString();
    }
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed, so no desktop can start the entry here";
    QByteArray out;
    ASSERT_EQ(kelvotest::runProgram(gio, {"launch", entry, "kelvoedit://open?x=1"}, {}, &out), 0)
        << out.toStdString();
    const QString arguments = home.path() + "/arguments";
    ASSERT_EVENTUALLY_EQ(kelvotest::readFile(arguments), exe + "\nkelvoedit://open?x=1\n");
}
