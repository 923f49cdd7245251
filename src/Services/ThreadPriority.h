#pragma once

// Background threads that do bulk work (searching a project, listing folders) run a few
// steps below the user interface: on a machine with fewer cores than busy threads, the
// scheduler then hands the core to the main thread as soon as it wakes, instead of letting
// input and painting wait for a worker's time slice to end.
namespace ThreadPriority {

// Lowers the calling thread's priority for bulk work; the thread's own niceness only,
// never the process's. Harmless where the system refuses.
void lowerForBulkWork();

// How far below the user interface bulk work runs, in steps of niceness.
inline constexpr int bulkWorkNiceness = 10;

} // namespace ThreadPriority
