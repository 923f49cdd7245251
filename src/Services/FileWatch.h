#pragma once

#include "FileDescriptor.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <sys/inotify.h>

class QSocketNotifier;

// Tells when files changed on disk, without polling: the system's file notifications
// (inotify) on each file and, by name, in its folder. A program that saves by writing a
// new file and renaming it over the old one gives the name another file, which only the
// folder reports; the file's own watch is then armed again on the new file. For a
// symbolic link the file it names and that file's folder are watched too. Only the files
// whose names a folder's notification carries are reported, so a busy folder costs the
// others nothing.
class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject* parent = nullptr);
    ~FileWatch() override;

    // The files to watch, by path; the ones no longer named are let go.
    void setFiles(const QStringList& paths);

    // Changes that come in a burst (a program writing in parts) are told once, this long
    // after the last of them, but never later than maximumDelay after the first: a file
    // written without pause is still reported.
    static constexpr int settleDelay = 100;
    static constexpr int maximumDelay = 300;

    // Replaces inotify_add_watch (for tests of a system whose limit of watches is reached);
    // empty restores it. It returns the watch, or -1 with errno set.
    using AddWatchFunction = std::function<int(int fd, const QByteArray& path, std::uint32_t mask)>;
    static void setAddWatchFunctionForTesting(AddWatchFunction add);

signals:
    // Something about the file at `path` may have changed (written, replaced, removed,
    // created again): the listener compares it with what it knows.
    void fileChanged(const QString& path);
    // The file at `path` can't be watched (the system's limit of watches is reached, or
    // file notifications can't be had at all): changes to it are not reported. Told once,
    // until a later arming succeeds.
    void watchFailed(const QString& path, const QString& reason);

private:
    struct Watch {
        // Files reported when the watched file or folder itself changes, moves or goes.
        QSet<QString> own;
        // Files reported when the folder tells of an entry of that name.
        QHash<QByteArray, QSet<QString>> entries;
    };

    void arm();
    void readEvents();
    void note(const QSet<QString>& files);
    void flush();

    FileDescriptor m_inotify{::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)};
    int m_inotifyError = m_inotify.isOpen() ? 0 : errno; // why there is none
    QSocketNotifier* m_notifier = nullptr;
    QSet<QString> m_files;
    QHash<int, Watch> m_watches;
    QSet<QString> m_unwatched; // told in watchFailed, not armed since
    QSet<QString> m_pending;
    QTimer m_settle;
    QTimer m_maximum;
};
