/*
 * Runs git jobs one at a time, in order, on a pool thread. push queues a job and starts a drain
 * task unless one is running. drain takes jobs under the mutex, runs each with its cancel flag in
 * scope, and posts finished(change) after each. The destructor stops everything and waits for
 * drain to exit, so the `this` that drain captured stays valid.
 */
#include "GitJobQueue.h"

#include "Services/BackgroundWork.h"

#include <QThreadPool>

namespace {

// The cancel flag of the job the calling worker thread runs now.
thread_local GitProcess::Cancellation currentJob;

} // namespace

GitJobQueue::GitJobQueue(Post post, std::function<void(bool change)> finished)
    : m_post(std::move(post)), m_finished(std::move(finished)) {}

// `m_quitting` is set first so drain exits at its next check; stopAll then cancels the running job
// so that check comes soon.
GitJobQueue::~GitJobQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_quitting = true;
    }
    stopAll();
    std::unique_lock lock(m_mutex);
    m_drained.wait(lock, [this] { return !m_draining; });
}

bool GitJobQueue::currentStopped() {
    // False on a thread that is running no job.
    return currentJob && currentJob->load();
}

void GitJobQueue::stopAll() {
    std::lock_guard lock(m_mutex);
    for (Job& job : m_jobs)
        job.cancel->store(true);
    if (m_running)
        m_running->store(true);
}

void GitJobQueue::push(Job job) {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    // At most one drain runs, which keeps jobs in order.
    if (m_draining)
        return;
    m_draining = true;
    QThreadPool::globalInstance()->start([this] { drain(); });
}

void GitJobQueue::drain() {
    for (;;) {
        Job job;
        {
            std::lock_guard lock(m_mutex);
            // What is still queued when the service or the application ends is dropped.
            if (m_quitting || m_jobs.empty() || BackgroundWork::ending()) {
                m_draining = false;
                m_drained.notify_all();
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Remembering the running job's flag lets stopAll reach it once it has left the queue.
            m_running = job.cancel;
        }
        {
            const GitProcess::CancelScope scope(job.cancel);
            currentJob = job.cancel;
            try {
                // A job cancelled while queued never runs; only its stopped callback is posted.
                if (job.cancel->load())
                    throw GitWorkStopped();
                job.work();
            } catch (const GitWorkStopped&) {
                if (job.stopped)
                    m_post(std::move(job.stopped));
            }
            currentJob.reset();
        }
        {
            std::lock_guard lock(m_mutex);
            m_running.reset();
        }
        // Posted after stopped jobs too, carrying each job's own `change` flag.
        m_post([finished = m_finished, change = job.change] { finished(change); });
    }
}
