#pragma once

#include "GitProcess.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Thrown on the worker once the running job is to stop; the queue catches it.
struct GitWorkStopped {};

// The git service's worker: its jobs run one at a time, in the order queued, by a task of the
// shared pool. Jobs are queued on the main thread; they run on the worker, and what they
// hand back goes to the main thread through `post`. The queue ends its jobs (and the git they
// run) before it goes.
class GitJobQueue {
public:
    using Post = std::function<void(std::function<void()>)>;

    struct Job {
        // Runs on the worker.
        std::function<void()> work;
        // Runs on the main thread instead of what `work` would have delivered, once the job is
        // stopped before or while it runs.
        std::function<void()> stopped;
        bool change = false;
        GitProcess::Cancellation cancel = std::make_shared<std::atomic_bool>(false);
    };

    // `post` runs a function on the main thread after everything posted before it (any
    // thread); `finished` runs there after each job, with whether it was a change.
    GitJobQueue(Post post, std::function<void(bool change)> finished);
    // Stops and drops the jobs, and waits for the running one to end (its git ends within its
    // grace).
    ~GitJobQueue();
    GitJobQueue(const GitJobQueue&) = delete;
    GitJobQueue& operator=(const GitJobQueue&) = delete;

    // Main thread.
    void push(Job job);
    // Stops the running job and every job queued: each hears its `stopped`. Any thread.
    void stopAll();

    // Whether the job that runs on the calling worker thread is asked to stop.
    static bool currentStopped();

private:
    void drain();

    Post m_post;
    std::function<void(bool)> m_finished;
    std::mutex m_mutex;
    std::deque<Job> m_jobs;
    GitProcess::Cancellation m_running; // the cancel flag of the job that runs now
    bool m_quitting = false;
    // A task runs the jobs while there are any; the application's end waits for it, so no git
    // of the service outlives it.
    bool m_draining = false;
    std::condition_variable m_drained;
};
