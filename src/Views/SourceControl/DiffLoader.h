#pragma once

#include "Features/SourceControl/DiffDocument.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class GitService;
class QThreadPool;

// Reads a diff for a view. git and the reading of its output run on a worker thread;
// `done` runs on the main thread with git's output as bytes (empty when git gave none;
// failures are published by the service), unless a newer load of this loader superseded
// it or the loader is gone. A DiffViewer given those bytes inside `done` takes the
// document read on the worker instead of reading the text again.
//
// With `progress`, the output is read while git prints it: `progress` gets the first
// part as soon as a page of lines is read (DiffViewer::showPart shows it), then larger
// parts as more is read, each a document that is not complete; `done` follows as ever.
class DiffLoader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QByteArray& diff)>;
    using Progress = std::function<void(std::shared_ptr<const DiffDocument> part)>;

    // Lines read before the first part is handed over: more than a page holds.
    static constexpr qsizetype firstPartLines = 150;

    explicit DiffLoader(GitService& git, QObject* parent = nullptr);
    ~DiffLoader() override;

    // Working tree against the index, or index against HEAD, of one file.
    void loadFileDiff(const QString& path, bool staged, Done done, Progress progress = {});
    // What git shows for one commit.
    void loadCommit(const QString& sha, Done done, Progress progress = {});

    // Diffs can take git a while; they get threads of their own, so that they neither
    // wait behind nor hold up the application's other background work.
    static QThreadPool& workers();

    // The document read on the worker for `bytes`, while its `done` runs; else none.
    static std::shared_ptr<const DiffDocument> documentFor(const QByteArray& bytes);

private:
    void load(const QStringList& args, Done done, Progress progress);

    QPointer<GitService> m_git;
    // Bumped by every load and by the loader's end; workers compare it to drop stale work.
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
};
