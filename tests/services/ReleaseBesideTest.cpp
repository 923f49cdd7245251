// What the window's thread lets go of beside it is destroyed on a worker, once.
#include "Services/BackgroundWork.h"

#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// The counters are shared pointers, so they outlive the object. A moved-from Watched is marked not
// live and records nothing, so a chain of moves counts one destruction, made by the last owner.
struct Watched {
    std::shared_ptr<std::atomic<QThread*>> endedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    std::shared_ptr<std::atomic_int> ends = std::make_shared<std::atomic_int>(0);
    bool live = true;
    Watched() = default;
    Watched(const Watched&) = default;
    Watched(Watched&& other) noexcept : endedOn(other.endedOn), ends(other.ends) { other.live = false; }
    ~Watched() {
        if (!live)
            return;
        endedOn->store(QThread::currentThread());
        ++*ends;
    }
};

TEST(ReleaseBeside, theLastOwnerGoesOnAWorker) {
    Watched watched;
    const auto endedOn = watched.endedOn;
    const auto ends = watched.ends;
    BackgroundWork::releaseBeside(std::move(watched));
    // Waiting for the global pool lets the worker finish destroying the object before the count
    // and thread are read.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(ends->load(), 1);
    EXPECT_NE(endedOn->load(), nullptr);
    // The one destruction must have run on a thread other than the test's own.
    EXPECT_NE(endedOn->load(), QThread::currentThread());
}

} // namespace
