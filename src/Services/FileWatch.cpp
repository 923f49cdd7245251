#include "FileWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>

namespace {

// One mask for files and folders alike, so a file or folder watched for two reasons is one
// watch: entry events only come from folders, and a file only tells about itself.
constexpr std::uint32_t watchMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                                    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

FileWatch::AddWatchFunction& fileWatchAddHook() {
    static FileWatch::AddWatchFunction hook;
    return hook;
}

int fileWatchAdd(int fd, const QByteArray& path) {
    if (const FileWatch::AddWatchFunction& hook = fileWatchAddHook())
        return hook(fd, path, watchMask);
    return ::inotify_add_watch(fd, path.constData(), watchMask);
}

QString fileWatchFolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

QByteArray fileWatchNameOf(const QString& path) {
    return QFile::encodeName(path.mid(path.lastIndexOf(u'/') + 1));
}

QString fileWatchReason(int error) {
    if (error == ENOSPC)
        return QStringLiteral("the system’s limit of watched files is reached "
                              "(fs.inotify.max_user_watches)");
    if (error == EMFILE)
        return QStringLiteral("the system’s limit of file watchers is reached "
                              "(fs.inotify.max_user_instances)");
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

FileWatch::FileWatch(QObject* parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleDelay);
    m_maximum.setSingleShot(true);
    m_maximum.setInterval(maximumDelay);
    connect(&m_settle, &QTimer::timeout, this, &FileWatch::flush);
    connect(&m_maximum, &QTimer::timeout, this, &FileWatch::flush);
    if (m_inotify.isOpen()) {
        m_notifier = new QSocketNotifier(m_inotify.get(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &FileWatch::readEvents);
    }
}

FileWatch::~FileWatch() {
    delete m_notifier; // before the descriptor it listens to is closed
}

void FileWatch::setAddWatchFunctionForTesting(AddWatchFunction add) {
    fileWatchAddHook() = std::move(add);
}

void FileWatch::setFiles(const QStringList& paths) {
    const QSet<QString> wanted(paths.begin(), paths.end());
    if (wanted == m_files)
        return;
    m_files = wanted;
    m_pending.intersect(m_files);
    m_unwatched.intersect(m_files);
    arm();
}

void FileWatch::arm() {
    // Made anew from the files each time: asking for a watch that exists gives it back, so
    // this costs a few calls per file, and a name that now names another file (replaced,
    // made again) gets a watch on that file.
    QHash<int, Watch> watches;
    QList<std::pair<QString, QString>> failures;
    for (const QString& path : std::as_const(m_files)) {
        if (!m_inotify.isOpen()) {
            failures.append({path, fileWatchReason(m_inotifyError)});
            continue;
        }
        int failure = 0;
        auto add = [&](const QString& watched) -> int {
            const int wd = fileWatchAdd(m_inotify.get(), QFile::encodeName(watched));
            // A missing file is no failure: its folder tells when it is made again.
            if (wd < 0 && errno != ENOENT && errno != ENOTDIR && failure == 0)
                failure = errno;
            return wd;
        };
        auto watchFile = [&](const QString& file) {
            if (const int wd = add(file); wd >= 0)
                watches[wd].own.insert(path);
            if (const int wd = add(fileWatchFolderOf(file)); wd >= 0) {
                watches[wd].entries[fileWatchNameOf(file)].insert(path);
                watches[wd].own.insert(path); // the folder moved or removed takes the file along
            }
        };
        watchFile(path);
        const QString target = QFileInfo(path).canonicalFilePath();
        if (!target.isEmpty() && target != path)
            watchFile(target);
        if (failure != 0)
            failures.append({path, fileWatchReason(failure)});
        else
            m_unwatched.remove(path);
    }
    for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it) {
        if (!watches.contains(it.key()))
            ::inotify_rm_watch(m_inotify.get(), it.key());
    }
    m_watches = std::move(watches);
    for (const auto& [path, reason] : std::as_const(failures)) {
        if (!m_unwatched.contains(path)) {
            m_unwatched.insert(path);
            emit watchFailed(path, reason);
        }
    }
}

void FileWatch::readEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(m_inotify.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                note(m_files); // events were lost: anything may have changed
                continue;
            }
            const auto watch = m_watches.constFind(event->wd);
            if (watch == m_watches.cend())
                continue;
            if (event->len > 0) {
                const QByteArray name(event->name); // NUL-padded
                const auto files = watch->entries.constFind(name);
                if (files != watch->entries.cend())
                    note(*files);
            } else {
                // The file itself, or the folder itself (moved, removed): its files.
                note(watch->own);
            }
        }
    }
}

void FileWatch::note(const QSet<QString>& files) {
    bool noted = false;
    for (const QString& file : files) {
        if (!m_files.contains(file))
            continue;
        if (m_pending.isEmpty() && !noted)
            m_maximum.start(); // counted from the first change waiting to be told
        m_pending.insert(file);
        noted = true;
    }
    if (noted)
        m_settle.start();
}

void FileWatch::flush() {
    m_settle.stop();
    m_maximum.stop();
    const QSet<QString> pending = std::exchange(m_pending, {});
    if (pending.isEmpty())
        return;
    arm();
    for (const QString& path : pending) {
        if (m_files.contains(path))
            emit fileChanged(path);
    }
}
