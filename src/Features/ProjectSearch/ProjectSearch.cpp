#include "ProjectSearch.h"

#include "ProjectWalker.h"
#include "Services/PathUtilities.h"

#include <QFile>
#include <QMetaObject>
#include <QThread>
#include <QUrl>
#include <condition_variable>
#include <map>
#include <mutex>

struct ProjectSearch::Shared {
    QueryMatcher matcher;
    FileSearchLimits limits;
    std::atomic_bool cancelled{false};

    std::mutex mutex;
    std::condition_variable jobs;
    std::vector<QByteArray> files; // in walk order
    size_t nextJob = 0;
    bool walkDone = false;
    // Hits of searched files not yet handed over, by walk position (empty lists too,
    // so that delivery can move past files without hits).
    struct Searched {
        QList<SearchResult> results;
        qsizetype delivered = 0; // a file with many hits is handed over in parts
    };
    std::map<size_t, Searched> searched;
    size_t nextDelivery = 0;

    explicit Shared(const QString& query) : matcher(query) {}
};

namespace {

// How often the main thread looks for hits while the workers have none ready (ms).
constexpr int idleInterval = 2;

QList<SearchResult> resultsOf(const QByteArray& nativePath, const QList<LineHit>& hits) {
    QList<SearchResult> results;
    if (hits.isEmpty())
        return results;
    // From the real bytes: a name that is not UTF-8 must still open the file it names.
    const QUrl url = PathUtilities::fileURL(nativePath);
    const QString name = PathUtilities::lastPathComponent(QFile::decodeName(nativePath));
    results.reserve(hits.size());
    for (const LineHit& hit : hits)
        results.append({url, name, hit.lineNumber, hit.matchLine});
    return results;
}

} // namespace

ProjectSearch::ProjectSearch(QObject* parent) : QObject(parent) {
    // Hits are collected by a main-thread timer rather than posted by the workers: a
    // stream of posted events would be handled in one go and starve input and painting.
    m_ticker.setInterval(idleInterval);
    connect(&m_ticker, &QTimer::timeout, this, &ProjectSearch::deliver);
}

ProjectSearch::~ProjectSearch() {
    cancel();
}

int ProjectSearch::defaultThreadCount() {
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

void ProjectSearch::cancel() {
    m_ticker.stop();
    if (m_shared) {
        m_shared->cancelled = true;
        { std::lock_guard lock(m_shared->mutex); }
        m_shared->jobs.notify_all();
    }
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
    m_shared.reset();
    m_running = false;
}

void ProjectSearch::start(const QString& rootPath, const QString& query, int threads,
                          const FileSearchLimits& limits) {
    cancel();
    auto shared = std::make_shared<Shared>(query);
    shared->limits = limits;
    m_shared = shared;
    m_running = true;
    m_ticker.start(idleInterval);

    m_threads.emplace_back([shared, root = QFile::encodeName(rootPath)] {
        walkProject(root, [&shared](const QByteArray& path) {
            if (shared->cancelled.load(std::memory_order_relaxed))
                return false;
            {
                std::lock_guard lock(shared->mutex);
                shared->files.push_back(path);
            }
            shared->jobs.notify_one();
            return true;
        });
        {
            std::lock_guard lock(shared->mutex);
            shared->walkDone = true;
        }
        shared->jobs.notify_all();
    });

    for (int i = 0; i < std::max(1, threads); ++i) {
        m_threads.emplace_back([shared] {
            std::vector<char> buffer;
            for (;;) {
                size_t index;
                QByteArray path;
                {
                    std::unique_lock lock(shared->mutex);
                    shared->jobs.wait(lock, [&shared] {
                        return shared->cancelled || shared->nextJob < shared->files.size() ||
                               shared->walkDone;
                    });
                    if (shared->cancelled || shared->nextJob >= shared->files.size())
                        return;
                    index = shared->nextJob++;
                    path = shared->files[index];
                }
                const auto hits =
                    searchFile(path, shared->matcher, shared->cancelled, buffer, shared->limits);
                QList<SearchResult> results = hits ? resultsOf(path, *hits) : QList<SearchResult>();
                if (buffer.size() > size_t(shared->limits.blockSize)) {
                    buffer = std::vector<char>(); // after one very long line
                }
                std::lock_guard lock(shared->mutex);
                shared->searched.emplace(index, Shared::Searched{std::move(results), 0});
            }
        });
    }
}

void ProjectSearch::deliver() {
    const std::shared_ptr<Shared> shared = m_shared;
    if (!shared || shared->cancelled)
        return;
    // One batch per turn of the event loop, at most m_batchLimit hits: the list takes them
    // in work that does not grow with the hits already shown, and input and painting go
    // on between batches. While more is ready the next turn comes at once.
    QList<SearchResult> batch;
    bool done = false;
    bool moreReady = false;
    {
        std::lock_guard lock(shared->mutex);
        for (auto it = shared->searched.find(shared->nextDelivery); it != shared->searched.end();
             it = shared->searched.find(shared->nextDelivery)) {
            if (batch.size() >= m_batchLimit) {
                moreReady = true;
                break;
            }
            Shared::Searched& file = it->second;
            const qsizetype total = file.results.size();
            const qsizetype take = std::min(m_batchLimit - batch.size(), total - file.delivered);
            if (file.delivered == 0 && take == total && batch.isEmpty())
                batch = std::move(file.results); // no hit is touched
            else if (file.delivered == 0 && take == total)
                batch.append(std::move(file.results));
            else
                batch.append(file.results.sliced(file.delivered, take));
            file.delivered += take;
            if (file.delivered < total) {
                moreReady = true;
                break; // the batch is full
            }
            shared->searched.erase(it);
            ++shared->nextDelivery;
        }
        done = shared->walkDone && shared->nextDelivery == shared->files.size();
    }
    if (!batch.isEmpty())
        emit resultsFound(batch);
    if (m_shared != shared || shared->cancelled)
        return; // a handler cancelled or started another search
    if (done) {
        m_ticker.stop();
        m_running = false;
        emit finished();
        return;
    }
    m_ticker.setInterval(moreReady ? 0 : idleInterval);
}
