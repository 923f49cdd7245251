/*
 * Gives a test process isolated surroundings: HOME, the XDG folders and git all point into one
 * root, and a private runtime folder sits below a base that only root or this user can write to,
 * all the way up. safeBase caches its answer on its first call, so it must run before
 * isolateEnvironment replaces XDG_RUNTIME_DIR. useSafeRuntime then overrides the runtime folder
 * set by isolateEnvironment, and removeSafeRuntime deletes that folder at the end.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <ftw.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvotest {

namespace {
QString& homeStorage() {
    static QString home;
    return home;
}
// Whether `folder` and every folder above it are owned by root or this user and writable by
// neither the group nor others.
bool isSafeChain(QString folder) {
    folder = QFileInfo(folder).canonicalFilePath();
    if (!folder.startsWith(u'/'))
        return false;
    for (;;) {
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            (info.st_uid != 0 && info.st_uid != ::geteuid()) || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return false;
        if (folder == u"/")
            return true;
        // Walks up one level per pass: /run/user/1000 becomes /run/user, then /run. The only slash
        // in /run is at 0, so the next folder is /.
        const qsizetype slash = folder.lastIndexOf(u'/');
        folder = slash == 0 ? QStringLiteral("/") : folder.left(slash);
    }
}

std::unique_ptr<QTemporaryDir>& safeRuntime() {
    static std::unique_ptr<QTemporaryDir> runtime;
    return runtime;
}

} // namespace

QString safeBase() {
    // Read once, before the tests point XDG_RUNTIME_DIR elsewhere.
    static const QString base = [] {
        QStringList candidates = {qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                  QStringLiteral("/run/user/%1").arg(::geteuid())};
        if (::geteuid() == 0)
            candidates << QStringLiteral("/run");
        // The first candidate that exists and passes the chain check wins. Empty or missing
        // candidates are skipped, so the session's XDG_RUNTIME_DIR outranks /run/user/<uid>.
        for (const QString& candidate : candidates)
            if (!candidate.isEmpty() && QFileInfo(candidate).isDir() && isSafeChain(candidate))
                return QFileInfo(candidate).canonicalFilePath();
        return QString();
    }();
    return base;
}

void useSafeRuntime() {
    if (safeBase().isEmpty())
        return;
    // QTemporaryDir replaces the XXXXXX with random characters. Destroying the object would remove
    // the folder, so it is kept in safeRuntime() until removeSafeRuntime.
    auto runtime = std::make_unique<QTemporaryDir>(safeBase() + "/kelvo-test-runtime-XXXXXX");
    if (!runtime->isValid())
        return;
    QFile::setPermissions(runtime->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime->path().toUtf8());
    safeRuntime() = std::move(runtime);
}

void removeSafeRuntime() {
    if (safeRuntime())
        removeTree(safeRuntime()->path());
    safeRuntime().reset();
}

void isolateEnvironment(const QString& root) {
    homeStorage() = root;
    const QStringList dirs = {"config", "data", "cache", "state", "runtime"};
    for (const QString& d : dirs)
        QDir().mkpath(root + "/" + d);
    // The runtime folder is set to owner-only access (0700), as a runtime folder has to be.
    QFile::setPermissions(root + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_STATE_HOME", (root + "/state").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    // The system-wide search lists point at folders inside root that are not created here, so no
    // shared data or configuration is picked up from the system.
    qputenv("XDG_DATA_DIRS", (root + "/data-dirs").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + "/config-dirs").toUtf8());
    // git skips the system configuration, and because HOME is root, it reads the .gitconfig
    // written below as its global configuration.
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
    // stderr is merged into stdout, so *out holds both streams.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(-1))
        return -1;
    // The write channel is closed even when there is no input. A program that reads stdin, such as
    // cat or git fast-import, then sees end of input and can finish.
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (out)
        *out = p.readAll();
    // A crash gives -1, the same as a program that never started.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Success requires every byte to be written; a failure to open also gives false.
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
