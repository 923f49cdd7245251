#include "Services/ThreadPriority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

int nicenessOfThisThread() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

int setNicenessOfThisThread(int niceness) {
    return setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), niceness);
}

} // namespace

// Bulk work runs at niceness 10: a thread above the user interface's priority steps down to 10,
// and one that already runs lower keeps its niceness (bulk work never raises a thread).
TEST(ThreadPriority, bulkWorkRunsAtNicenessTenAndNeverHigher) {
    const int before = nicenessOfThisThread();
    const struct {
        int start;
        int expected;
    } cases[] = {{3, 10}, {9, 10}, {10, 10}, {12, 12}, {19, 19}};
    for (const auto& c : cases) {
        // Raising one's niceness needs no privilege; lowering it would.
        if (c.start < before)
            continue;
        int worker = -100;
        int started = -100;
        std::thread([&] {
            setNicenessOfThisThread(c.start);
            started = nicenessOfThisThread();
            ThreadPriority::lowerForBulkWork();
            worker = nicenessOfThisThread();
        }).join();
        ASSERT_EQ(started, c.start);
        EXPECT_EQ(worker, c.expected) << "from " << c.start;
    }
}

// Bulk work steps aside for the user interface on its own thread only// Bulk work steps aside for the user
// interface on its own thread only: the thread that asked runs lower, the main thread and the threads started
// later keep their priority.
TEST(ThreadPriority, bulkWorkLowersOnlyTheCallingThread) {
    const int before = nicenessOfThisThread();
    int worker = -100;
    std::thread([&] {
        ThreadPriority::lowerForBulkWork();
        worker = nicenessOfThisThread();
    }).join();
    EXPECT_GE(worker, 10) << "the worker runs at bulk-work niceness or lower";
    EXPECT_EQ(nicenessOfThisThread(), before);
    int later = -100;
    std::thread([&] { later = nicenessOfThisThread(); }).join();
    EXPECT_EQ(later, before);
}
