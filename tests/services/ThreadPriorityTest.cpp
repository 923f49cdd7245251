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

} // namespace

// Bulk work steps aside for the user interface on its own thread only: the thread that asked
// runs lower, the main thread and the threads started later keep their priority.
TEST(ThreadPriority, bulkWorkLowersOnlyTheCallingThread) {
    const int before = nicenessOfThisThread();
    int worker = -100;
    std::thread([&] {
        ThreadPriority::lowerForBulkWork();
        worker = nicenessOfThisThread();
    }).join();
    EXPECT_EQ(worker, std::max(before, ThreadPriority::bulkWorkNiceness));
    EXPECT_EQ(nicenessOfThisThread(), before);
    int later = -100;
    std::thread([&] { later = nicenessOfThisThread(); }).join();
    EXPECT_EQ(later, before);
}
