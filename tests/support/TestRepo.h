#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelvotest {

// A new empty folder under the test's home.
QString newFolder(const QString& name);

// A throw-away repository run with the real git.
class Repo {
public:
    // `git init` in a new folder (branch "main", the test's author).
    explicit Repo(const QString& name, bool bare = false);
    // An existing folder.
    static Repo at(const QString& path);

    const QString& path() const { return m_path; }
    // Runs git here; fails the test when git exits with another status than `expectedExit`.
    QByteArray git(const QStringList& args, int expectedExit = 0) const;
    int gitExit(const QStringList& args, QByteArray* out = nullptr) const;
    // git's output, trimmed.
    QString text(const QStringList& args) const;
    void write(const QString& relativePath, const QByteArray& bytes) const;
    QByteArray read(const QString& relativePath) const;
    void commitAll(const QString& message) const;
    // `count` commits on top of HEAD made by fast-import, each changing "log.txt".
    void importCommits(int count) const;

private:
    Repo() = default;
    QString m_path;
};

} // namespace kelvotest
