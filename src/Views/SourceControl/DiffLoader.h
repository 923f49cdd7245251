#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class GitService;

// Reads a diff for a view. `done` runs on the main thread with git's output as bytes
// (empty when git gave none; failures are published by the service), unless a newer
// load of this loader superseded it or the loader is gone.
class DiffLoader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QByteArray& diff)>;

    explicit DiffLoader(GitService& git, QObject* parent = nullptr);

    // Working tree against the index, or index against HEAD, of one file.
    void loadFileDiff(const QString& path, bool staged, Done done);
    // What git shows for one commit.
    void loadCommit(const QString& sha, Done done);

private:
    GitService& m_git;
    quint64 m_generation = 0;
};
