#pragma once

#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <functional>
#include <mutex>
#include <utility>

class QThreadPool;

// How background work ends with the application. Workers hand results to the main thread
// through `toMainThread`, which drops them once the application has begun to end, so no
// worker touches an application object that is gone. Long work (git, listings, searches)
// polls `ending()` and stops, ending the processes it started. The application calls
// `finish()` once, as its event loop returns and before it takes its windows down.
namespace BackgroundWork {

namespace detail {
std::mutex& gate();
// The object that carries work to the main thread, or none once the application ends.
// Only with `gate()` held.
QObject* carrier();
} // namespace detail

// True once the application has begun to end. Any thread.
bool ending();

// Runs `work` on the main thread on a later turn of its event loop, unless the application
// has begun to end by then: work posted before the end but not yet run is dropped too, with
// what it holds. Any thread.
template <typename Work> void toMainThread(Work&& work) {
    std::lock_guard lock(detail::gate());
    if (QObject* carrier = detail::carrier())
        QMetaObject::invokeMethod(
            carrier,
            [work = std::forward<Work>(work)]() mutable {
                if (!ending())
                    work();
            },
            Qt::QueuedConnection);
}

// Lets go of `value` on a worker: when it holds the last reference to a large text or list,
// the memory goes back to the system there, not on the window's thread (giving back a
// hundred megabytes takes the system tens of milliseconds). Any thread.
void runBeside(std::function<void()> work);
template <typename Value> void releaseBeside(Value&& value) {
    runBeside([held = std::forward<Value>(value)]() mutable { auto gone = std::move(held); });
}

// A pool whose work `end()` waits for. The pool must outlive the application: it has no
// parent, and nothing deletes it before the process ends (a pool's destructor waits for its
// workers without a bound). Pools made by newPool() are adopted already.
void adoptPool(QThreadPool& pool);

// A new pool of at most `maxThreads` workers, adopted, and kept here until the process ends.
QThreadPool& newPool(int maxThreads);

// The pool for work that can wait on something outside (a network, a hook, a FIFO, a slow
// disk): each task gets a thread of its own, so none holds a thread of the shared pool that
// other work needs. Adopted like newPool()'s, so the application's end waits for its work.
QThreadPool& waitingPool();

// Marks the application as ending, then waits for the adopted pools and the shared pool,
// at most `bound` in all. Main thread; later calls only wait. False when work was still
// running at the bound.
bool end(std::chrono::milliseconds bound);

// The application's last step before it is taken down: end(bound). When work is still running
// at the bound (a worker stuck in a system call), `stuck` runs (to log it) and the process
// ends here with `status`, its standard streams and user defaults written out: taking the
// application down would wait for that worker without a bound (the shared pool is waited
// for as the application object goes, a pool's destructor waits for its workers). Otherwise
// returns `status`.
int finish(int status, std::chrono::milliseconds bound, const std::function<void()>& stuck = {});

} // namespace BackgroundWork
