#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

// Tells when files changed on disk, without polling: the system's file notifications on
// each file and on its folder. A program that saves by writing a new file and renaming it
// over the old one gives the name another file, which only the folder's notification
// reports; the file's own is armed again on the new file. For a symbolic link the folder
// of its target is watched too.
class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject* parent = nullptr);

    // The files to watch, by path; the ones no longer named are let go.
    void setFiles(const QStringList& paths);
    QStringList files() const { return m_files.values(); }
    // What is armed with the system (tests check the re-arming).
    QStringList watchedPaths() const;

    // Changes that come in a burst (a program writing in parts) are told once, this long
    // after the last of them.
    static constexpr int settleDelay = 100;

signals:
    // Something about the file at `path` may have changed (written, replaced, removed,
    // created again): the listener compares it with what it knows.
    void fileChanged(const QString& path);

private:
    void arm(const QString& path);
    void noteFile(const QString& watched);
    void noteFolder(const QString& folder);
    void flush();

    QFileSystemWatcher m_watcher;
    QSet<QString> m_files;
    // What is watched for each file: its own path, its target and their folders.
    QHash<QString, QStringList> m_watchedFor;
    QSet<QString> m_pending;
    QTimer m_settle;
};
