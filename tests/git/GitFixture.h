#pragma once

#include "Features/SourceControl/GitService.h"
#include "QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace gitfixture {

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
    void write(const QString& relativePath, const QByteArray& bytes) const;
    QByteArray read(const QString& relativePath) const;
    void commitAll(const QString& message) const;

private:
    Repo() = default;
    QString m_path;
};

// Lets queued work (such as the publication of lastError) run.
void processQueuedEvents();
// Processes events until `done` holds or a generous number of rounds has passed.
bool waitUntil(const std::function<bool()>& done);

// The status entries as "XY path" texts ("<-old" appended for renames), in order.
QStringList statusSummary(const GitService& git);

} // namespace gitfixture
