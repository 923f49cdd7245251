#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <ftw.h>
#include <sys/stat.h>

namespace kelvotest {

namespace {
QString& homeStorage() {
    static QString home;
    return home;
}
} // namespace

void isolateEnvironment(const QString& root) {
    homeStorage() = root;
    const QStringList dirs = {"config", "data", "cache", "state", "runtime"};
    for (const QString& d : dirs)
        QDir().mkpath(root + "/" + d);
    QFile::setPermissions(root + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_STATE_HOME", (root + "/state").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    qputenv("XDG_DATA_DIRS", (root + "/data-dirs").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + "/config-dirs").toUtf8());
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_AUTHOR_NAME", "Kelvo Test");
    qputenv("GIT_AUTHOR_EMAIL", "test@example.invalid");
    qputenv("GIT_COMMITTER_NAME", "Kelvo Test");
    qputenv("GIT_COMMITTER_EMAIL", "test@example.invalid");
    qputenv("GIT_TERMINAL_PROMPT", "0");
    // A global git configuration of the test's own, so `init` always names its branch "main".
    QFile cfg(root + "/.gitconfig");
    if (cfg.open(QIODevice::WriteOnly))
        cfg.write("[init]\n\tdefaultBranch = main\n[user]\n\tname = Kelvo Test\n\temail = "
                  "test@example.invalid\n[advice]\n\tdetachedHead = false\n");
}

QString testHome() {
    return homeStorage();
}

int runProgram(const QString& program, const QStringList& args, const QString& workDir, QByteArray* out,
               const QByteArray& input) {
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(-1))
        return -1;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (out)
        *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace kelvotest

namespace kelvotest {

void removeTree(const QString& path) {
    const auto removeEntry = [](const char* name, const struct stat*, int, struct FTW*) {
        ::remove(name);
        return 0;
    };
    ::nftw(QFile::encodeName(path).constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS);
}

} // namespace kelvotest
