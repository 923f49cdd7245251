#include "ThreadPriority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ThreadPriority {

void lowerForBulkWork() {
    // On Linux a thread's niceness is its own: PRIO_PROCESS with a thread id names that
    // thread alone.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0)
        return;
    if (current < bulkWorkNiceness)
        setpriority(PRIO_PROCESS, thread, bulkWorkNiceness);
}

} // namespace ThreadPriority
