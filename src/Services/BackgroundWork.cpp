#include "BackgroundWork.h"

#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace BackgroundWork {

namespace {

std::atomic_bool endingFlag = false;

std::vector<QThreadPool*>& adoptedPools() {
    static std::vector<QThreadPool*> pools;
    return pools;
}

// An application that goes without `end()` (a test's, or one left by an error) still stops
// the carrying first: post routines run at the start of its destructor, on the main thread.
void endWhenTheApplicationGoes() {
    end(std::chrono::milliseconds(3000));
}

} // namespace

namespace detail {

std::mutex& gate() {
    static std::mutex mutex;
    return mutex;
}

QObject* carrier() {
    if (endingFlag.load())
        return nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    static bool watching = false;
    if (app && !watching) {
        watching = true;
        qAddPostRoutine(endWhenTheApplicationGoes);
    }
    return app;
}

} // namespace detail

bool ending() {
    return endingFlag.load();
}

void adoptPool(QThreadPool& pool) {
    std::lock_guard lock(detail::gate());
    adoptedPools().push_back(&pool);
}

QThreadPool& newPool(int maxThreads) {
    // Never deleted: a worker still stuck at the end keeps its pool, and the process ends
    // without waiting for it (see finish()).
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(maxThreads);
    adoptPool(*pool);
    return *pool;
}

void runBeside(std::function<void()> work) {
    // Once the application ends no new work starts: it runs here.
    if (ending())
        return work();
    QThreadPool::globalInstance()->start(std::move(work));
}

QThreadPool& waitingPool() {
    // No bound worth the name: what waits here waits on the outside, not for a processor, and
    // a task that had to wait for a thread could wait behind one that never ends.
    static QThreadPool& pool = newPool(1024);
    return pool;
}

bool end(std::chrono::milliseconds bound) {
    std::vector<QThreadPool*> pools;
    {
        std::lock_guard lock(detail::gate());
        endingFlag.store(true);
        pools = adoptedPools();
    }
    pools.push_back(QThreadPool::globalInstance());
    const QDeadlineTimer deadline(bound);
    bool allDone = true;
    for (QThreadPool* pool : pools)
        allDone = pool->waitForDone(int(std::max<qint64>(0, deadline.remainingTime()))) && allDone;
    return allDone;
}

int finish(int status, std::chrono::milliseconds bound, const std::function<void()>& stuck) {
    if (end(bound))
        return status;
    if (stuck)
        stuck();
    UserDefaults::standard().sync();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace BackgroundWork
