#pragma once

#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <mutex>
#include <utility>

class QThreadPool;

// How background work ends with the application. Workers hand results to the main thread
// through `toMainThread`, which drops them once the application has begun to end, so no
// worker touches an application object that is gone. Long work (git, listings, searches)
// polls `ending()` and stops, ending the processes it started. The application calls
// `end()` once, as its event loop returns and before it takes its windows down.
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
// has begun to end by then; then `work` is dropped with what it holds. Any thread.
template <typename Work> void toMainThread(Work&& work) {
    std::lock_guard lock(detail::gate());
    if (QObject* carrier = detail::carrier())
        QMetaObject::invokeMethod(carrier, std::forward<Work>(work), Qt::QueuedConnection);
}

// A pool whose work `end()` waits for. The pool must outlive the application.
void adoptPool(QThreadPool& pool);

// Marks the application as ending, then waits for the adopted pools and the shared pool,
// at most `bound` in all. Main thread; later calls only wait. False when work was still
// running at the bound.
bool end(std::chrono::milliseconds bound);

} // namespace BackgroundWork
