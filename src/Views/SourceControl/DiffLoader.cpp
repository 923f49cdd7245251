#include "DiffLoader.h"

#include "Features/SourceControl/GitArguments.h"
#include "Features/SourceControl/GitProcess.h"
#include "Features/SourceControl/GitService.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

namespace {

// The document whose `done` is running (main thread only).
std::shared_ptr<const DiffDocument> delivering;

} // namespace

DiffLoader::DiffLoader(GitService& git, QObject* parent) : QObject(parent), m_git(&git) {}

QThreadPool& DiffLoader::workers() {
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(2);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

DiffLoader::~DiffLoader() {
    ++*m_generation;
}

std::shared_ptr<const DiffDocument> DiffLoader::documentFor(const QByteArray& bytes) {
    if (!delivering)
        return nullptr;
    const QByteArray& mine = delivering->bytes;
    if ((mine.constData() == bytes.constData() && mine.size() == bytes.size()) || mine == bytes)
        return delivering;
    return nullptr;
}

void DiffLoader::loadFileDiff(const QString& path, bool staged, Done done) {
    load(GitArguments::fileDiff(path, staged), std::move(done));
}

void DiffLoader::loadCommit(const QString& sha, Done done) {
    if (const auto refusal = GitArguments::refuseOptionLike(sha, QStringLiteral("commit"))) {
        ++*m_generation;
        if (m_git)
            m_git->setLastError(*refusal);
        QTimer::singleShot(0, this, [done = std::move(done)] { done({}); });
        return;
    }
    load(GitArguments::showCommit(sha), std::move(done));
}

void DiffLoader::load(const QStringList& args, Done done) {
    const quint64 generation = ++*m_generation;
    const std::optional<QString> repo = m_git ? m_git->repoURL() : std::nullopt;
    if (!repo) {
        // No repository: no diff, and no process.
        QTimer::singleShot(0, this, [this, generation, done = std::move(done)] {
            if (m_generation->load() == generation)
                done({});
        });
        return;
    }
    auto current = m_generation;
    QPointer<DiffLoader> self(this);
    workers().start([self, current, generation, args, folder = *repo, done = std::move(done)] {
        if (current->load() != generation)
            return;
        const GitProcessResult result = GitProcess::run(args, folder);
        std::shared_ptr<const DiffDocument> doc;
        if (result.succeeded() && current->load() == generation)
            doc = DiffDocument::read(result.standardOutput);
        const std::optional<QString> failure =
            result.succeeded() ? std::nullopt : std::optional<QString>(result.failureMessage());
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, current, generation, doc = std::move(doc), failure, done] {
                if (!self || current->load() != generation)
                    return;
                if (failure) {
                    if (self->m_git)
                        self->m_git->setLastError(*failure);
                    done({});
                    return;
                }
                delivering = doc;
                done(doc->bytes);
                delivering.reset();
            },
            Qt::QueuedConnection);
    });
}
