#include "DiffLoader.h"

#include "Features/SourceControl/DiffSource.h"
#include "Features/SourceControl/GitArguments.h"
#include "Features/SourceControl/GitProcess.h"
#include "Features/SourceControl/GitService.h"
#include "Services/BackgroundWork.h"

#include <QThreadPool>
#include <QTimer>
#include <limits>

namespace {

// The document whose `done` is running (main thread only).
std::shared_ptr<const DiffDocument> delivering;

} // namespace

DiffLoader::DiffLoader(GitService& git, QObject* parent) : QObject(parent), m_git(&git) {}

QThreadPool& DiffLoader::workers() {
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(2);
        BackgroundWork::adoptPool(pool);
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

void DiffLoader::loadFileDiff(const QString& path, bool staged, Done done, Progress progress) {
    // A renamed or copied file is shown against the file it came from, not as a new file.
    const std::optional<QString> source =
        m_git ? DiffSource::renameSource(m_git->status(), path, staged) : std::nullopt;
    load(GitArguments::fileDiff(path, staged, source), std::move(done), std::move(progress));
}

void DiffLoader::loadCommit(const QString& sha, Done done, Progress progress) {
    if (const auto refusal = GitArguments::refuseOptionLike(sha, QStringLiteral("commit"))) {
        ++*m_generation;
        if (m_git)
            m_git->setLastError(*refusal);
        QTimer::singleShot(0, this, [done = std::move(done)] { done({}); });
        return;
    }
    load(GitArguments::showCommit(sha), std::move(done), std::move(progress));
}

void DiffLoader::load(const QStringList& args, Done done, Progress progress) {
    const quint64 generation = ++*m_generation;
    const std::optional<QString> repo = m_git ? m_git->repoURL() : std::nullopt;
    if (!repo || !m_git->mayRunGit()) {
        // No repository (or none git may run in): no diff, and no process.
        QTimer::singleShot(0, this, [this, generation, done = std::move(done)] {
            if (m_generation->load() == generation)
                done({});
        });
        return;
    }
    auto current = m_generation;
    QPointer<DiffLoader> self(this);
    workers().start([self, current, generation, args = m_git->gitOptions(true) + args, folder = *repo,
                     done = std::move(done), progress = std::move(progress)] {
        if (current->load() != generation || BackgroundWork::ending())
            return;
        DiffDocumentBuilder builder;
        qsizetype handedOver = 0; // lines of the last part handed over
        // One part at a time: the next is cut only once the main thread took the last.
        auto inFlight = std::make_shared<std::atomic_bool>(false);
        auto handOver = [&] {
            handedOver = builder.linesRead();
            inFlight->store(true);
            BackgroundWork::toMainThread(
                [self, current, generation, progress, inFlight, part = builder.snapshot()] {
                    if (self && current->load() == generation)
                        progress(part);
                    inFlight->store(false);
                });
        };
        // Reads what has arrived: the first part as soon as it is there, then parts that
        // double in size, so the main thread takes in a long diff in a few steps.
        auto readArrived = [&] {
            if (!progress)
                return;
            if (handedOver == 0) {
                builder.readLines(firstPartLines - builder.linesRead());
                if (builder.linesRead() < firstPartLines)
                    return;
                handOver();
            }
            builder.readLines(std::numeric_limits<qsizetype>::max());
            const qsizetype read = std::min(builder.linesRead(), DiffDocument::defaultLineCap);
            if (!inFlight->load() && read >= 2 * handedOver && handedOver < DiffDocument::defaultLineCap)
                handOver();
        };
        const GitProcessResult result = GitProcess::runStreaming(args, folder, [&](const QByteArray& piece) {
            if (current->load() != generation)
                return false;
            if (piece.isEmpty())
                return true;
            builder.append(piece);
            readArrived();
            return true;
        });
        std::shared_ptr<const DiffDocument> doc;
        if (result.succeeded() && current->load() == generation)
            doc = builder.finish();
        const std::optional<QString> failure =
            result.succeeded() ? std::nullopt : std::optional<QString>(result.failureMessage());
        BackgroundWork::toMainThread([self, current, generation, doc = std::move(doc), failure, done] {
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
        });
    });
}
