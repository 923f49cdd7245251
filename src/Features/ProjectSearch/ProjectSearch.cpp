#include "ProjectSearch.h"

#include "HitStore.h"
#include "ProjectWalker.h"
#include "Services/BackgroundWork.h"
#include "Services/ThreadPriority.h"

#include <QFile>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

struct ProjectSearch::Shared {
    QueryMatcher matcher;
    FileSearchLimits limits;
    std::atomic_bool cancelled{false};

    std::mutex mutex;
    std::condition_variable jobs;
    std::deque<QByteArray> files; // in walk order (never moved whole under the lock)
    size_t nextJob = 0;
    bool walkDone = false;
    // Workers waiting for a file: the walker hands files over in groups unless one waits.
    std::atomic_int idle{0};
    // Hits of searched files not yet packed, by walk position (empty lists too, so that
    // packing can move past files without hits).
    std::map<size_t, std::vector<HitRun>> searched;
    size_t nextPack = 0; // the first file not yet packed
    // Full batches in walk order, for the main thread to hand over as they are.
    std::deque<SearchHits> ready;
    const qsizetype batchLimit;

    // Held by the one worker that packs, so that batches keep the walk order; nobody waits
    // for it (the main thread only ever tries it).
    std::mutex packing;
    SearchHits::Builder open; // the batch being filled (under `packing`)

    // Puts the hits of the files searched so far, in walk order, into batches of
    // batchLimit (runs of hits, never the hits one by one). Done by the workers: the main
    // thread then takes a batch without touching its hits. A worker that finds another one
    // packing leaves its hits to that one.
    void pack();
    // The same, with `packing` held.
    void packSearched();

    Shared(const QString& query, int limit) : matcher(query), batchLimit(limit) {}
};

void ProjectSearch::Shared::pack() {
    for (;;) {
        std::unique_lock packer(packing, std::try_to_lock);
        if (!packer.owns_lock())
            return;
        packSearched();
        packer.unlock();
        // Hits handed in while the lock was held found it taken: look once more.
        std::lock_guard lock(mutex);
        if (searched.find(nextPack) == searched.end())
            return;
    }
}

void ProjectSearch::Shared::packSearched() {
    for (;;) {
        std::vector<std::vector<HitRun>> files;
        {
            std::lock_guard lock(mutex);
            for (auto it = searched.find(nextPack); it != searched.end(); it = searched.find(nextPack)) {
                files.push_back(std::move(it->second));
                searched.erase(it);
                ++nextPack;
            }
        }
        if (files.empty())
            return;
        const qsizetype limit = batchLimit;
        std::vector<SearchHits> full;
        for (const std::vector<HitRun>& runs : files) {
            for (const HitRun& run : runs) {
                for (qsizetype from = 0; from < run.count;) {
                    const qsizetype n = std::min(run.count - from, limit - open.size());
                    open.append(n == run.count ? run : run.sliced(from, n));
                    from += n;
                    if (open.size() >= limit)
                        full.push_back(open.take());
                }
            }
        }
        std::lock_guard lock(mutex);
        for (SearchHits& batch : full)
            ready.push_back(std::move(batch));
    }
}

namespace {

// How often the main thread looks for hits while the workers have none ready (ms).
constexpr int idleInterval = 2;
// How soon it looks again when a worker held what it needed (ms).
constexpr int busyInterval = 1;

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
    auto shared = std::make_shared<Shared>(query, m_batchLimit);
    shared->limits = limits;
    m_shared = shared;
    m_running = true;
    m_ticker.start(idleInterval);

    m_threads.emplace_back([shared, root = QFile::encodeName(rootPath)] {
        ThreadPriority::lowerForBulkWork();
        // Files go over in groups, one lock and one wake-up for many, or at once while a
        // worker waits for one.
        constexpr size_t group = 64;
        std::vector<QByteArray> found;
        const auto handOver = [&shared, &found] {
            if (found.empty())
                return;
            {
                std::lock_guard lock(shared->mutex);
                for (QByteArray& path : found)
                    shared->files.push_back(std::move(path));
            }
            if (found.size() > 1)
                shared->jobs.notify_all();
            else
                shared->jobs.notify_one();
            found.clear();
        };
        walkProject(root, [&](const QByteArray& path) {
            if (shared->cancelled.load(std::memory_order_relaxed) || BackgroundWork::ending())
                return false;
            found.push_back(path);
            if (found.size() >= group || shared->idle.load(std::memory_order_relaxed) > 0)
                handOver();
            return true;
        });
        handOver();
        {
            std::lock_guard lock(shared->mutex);
            shared->walkDone = true;
        }
        shared->jobs.notify_all();
    });

    for (int i = 0; i < std::max(1, threads); ++i) {
        m_threads.emplace_back([shared] {
            ThreadPriority::lowerForBulkWork();
            std::vector<char> buffer;
            HitStore store;
            size_t index = 0;
            std::vector<HitRun> runs;
            bool searched = false; // a file's hits to hand in
            for (;;) {
                QByteArray path;
                bool haveFile = false;
                {
                    // One lock hands in the last file's hits and takes the next file.
                    std::unique_lock lock(shared->mutex);
                    if (searched) {
                        shared->searched.emplace(index, std::move(runs));
                    } else {
                        ++shared->idle;
                        shared->jobs.wait(lock, [&shared] {
                            return shared->cancelled || shared->nextJob < shared->files.size() ||
                                   shared->walkDone;
                        });
                        --shared->idle;
                    }
                    if (!shared->cancelled && !BackgroundWork::ending() &&
                        shared->nextJob < shared->files.size()) {
                        index = shared->nextJob++;
                        path = shared->files[index];
                        haveFile = true;
                    }
                }
                if (searched) {
                    searched = false;
                    shared->pack();
                    if (!haveFile)
                        continue; // wait for the next file, or for the end
                }
                if (!haveFile)
                    return;
                store.beginFile(path);
                runs.clear();
                if (searchFile(path, shared->matcher, shared->cancelled, buffer, store, shared->limits))
                    runs = store.finishFile();
                else
                    store.dropFile();
                if (buffer.size() > size_t(shared->limits.blockSize)) {
                    buffer = std::vector<char>(); // after one very long line
                }
                searched = true;
            }
        });
    }
}

void ProjectSearch::deliver() {
    const std::shared_ptr<Shared> shared = m_shared;
    if (!shared || shared->cancelled)
        return;
    if (BackgroundWork::ending()) {
        // Nothing reaches the application once it ends; the workers stop (they look too).
        m_ticker.stop();
        shared->cancelled = true;
        { std::lock_guard lock(shared->mutex); }
        shared->jobs.notify_all();
        return;
    }
    // One batch per turn of the event loop, at most batchLimit hits, taken over whole: the
    // list takes it in work that does not grow with its hits or the hits already shown,
    // and input and painting go on between batches. While more is ready the next turn
    // comes at once.
    SearchHits batch;
    bool done = false;
    bool moreReady = false;
    {
        // Never waited for: a worker that holds the lock may be off its core for a while.
        std::unique_lock lock(shared->mutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            m_ticker.setInterval(busyInterval);
            return;
        }
        if (!shared->ready.empty()) {
            batch = std::move(shared->ready.front());
            shared->ready.pop_front();
            moreReady = !shared->ready.empty();
        }
    }
    // Else the batch being filled, unless a worker is packing just now (then next time).
    if (batch.isEmpty()) {
        std::unique_lock packer(shared->packing, std::try_to_lock);
        std::unique_lock lock(shared->mutex, std::defer_lock);
        if (packer.owns_lock() && lock.try_lock()) {
            if (!shared->ready.empty()) { // packed meanwhile: it comes first
                batch = std::move(shared->ready.front());
                shared->ready.pop_front();
                moreReady = true;
            } else {
                batch = shared->open.take();
                done = shared->walkDone && shared->nextPack == shared->files.size();
            }
        }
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
