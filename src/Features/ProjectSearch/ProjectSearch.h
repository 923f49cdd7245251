#pragma once

#include "FileSearch.h"
#include "SearchHits.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

// Searches every non-hidden regular file under a folder for lines holding a query, on
// worker threads: one walks the folder, the others read and search files, keep their hits
// compact (HitStore) and pack them into batches. Hits reach the main thread in walk order,
// then line order, whatever the number of threads: one batch of at most batchLimit hits per
// turn of the event loop, taken over whole, so the window stays responsive however many
// there are.
class ProjectSearch : public QObject {
    Q_OBJECT
public:
    explicit ProjectSearch(QObject* parent = nullptr);
    // Cancels a running search and waits for its threads, which stop within a block.
    ~ProjectSearch() override;

    static int defaultThreadCount();

    // Cancels any running search first. `threads` is the number of file searchers.
    void start(const QString& rootPath, const QString& query, int threads = defaultThreadCount(),
               const FileSearchLimits& limits = {});
    // No hit is delivered after this returns.
    void cancel();
    bool isRunning() const { return m_running; }

    // Most hits handed over in one turn of the main thread (resultsFound at most once a turn).
    // Taken up by the next start().
    void setBatchLimit(int hits) { m_batchLimit = std::max(1, hits); }
    int batchLimit() const { return m_batchLimit; }

signals:
    void resultsFound(const SearchHits& hits);
    // Every file was searched and every hit delivered (not after cancel()).
    void finished();

private:
    struct Shared;
    void deliver();

    std::shared_ptr<Shared> m_shared;
    std::vector<std::thread> m_threads;
    bool m_running = false;
    int m_batchLimit = 2000;
    QTimer m_ticker;
};
