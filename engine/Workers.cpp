/*
 * Runs jobs on background threads and gives them back on the main thread. Submit queues a job,
 * Loop takes it out, runs it unlocked and puts it in finished_, and HandOver marks it done. The
 * mutex guards queue_, running_ and finished_, while threads_ and threadCount_ are used without
 * it, so submitting, stopping and changing the count belong on one thread.
 */
#include "engine/Workers.h"

#include <algorithm>

namespace engine {

Workers& Workers::Get() {
    static Workers workers;
    return workers;
}

Workers::Workers() {
    // Leave a core to the main thread; a few decoders are plenty for pictures.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, which gives -1 and is raised to 1; 8 cores give 7, cut to
    // 4.
    threadCount_ = std::clamp(cores - 1, 1, 4);
}

Workers::~Workers() { StopThreads(); }

void Workers::StartThreads() {
    if (!threads_.empty() || threadCount_ == 0) return;
    stopping_ = false;
    for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Loop(); });
}

void Workers::StopThreads() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Loop returns only once the queue is empty, so the join also waits for jobs still queued.
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

void Workers::SetThreadCount(int count) {
    WaitForPending();
    StopThreads();
    threadCount_ = std::max(0, count);
    if (PendingCount() > 0) StartThreads();
}

void Workers::Submit(std::shared_ptr<WorkerJobBase> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    if (threadCount_ > 0) {
        StartThreads();
        wake_.notify_one();
    }
}

void Workers::Loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left to do
        auto job = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        job->Execute();
        lock.lock();
        // Counted down and filed under one lock, so a thread woken through idle_ finds the
        // finished jobs already in finished_.
        --running_;
        finished_.push_back(std::move(job));
        if (queue_.empty() && running_ == 0) idle_.notify_all();
    }
}

void Workers::WaitForPending() {
    if (threadCount_ == 0) return;  // inline jobs run in the hand-over
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

size_t Workers::PendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + running_;
}

void Workers::HandOver() {
    std::vector<std::shared_ptr<WorkerJobBase>> finished;
    if (threadCount_ == 0) {
        std::deque<std::shared_ptr<WorkerJobBase>> queue;
        {
            std::lock_guard lock(mutex_);
            // Taken out first so that jobs run without the lock, which a job that submits another
            // needs; the new one waits for the next hand-over.
            queue.swap(queue_);
        }
        for (auto& job : queue) job->Execute();
        finished.assign(queue.begin(), queue.end());
    } else {
        if (waitAtHandOver_) WaitForPending();
        std::lock_guard lock(mutex_);
        finished.swap(finished_);
    }
    {
        std::lock_guard lock(mutex_);
        // Picks up jobs that threads finished before the count was set to 0.
        for (auto& job : finished_) finished.push_back(std::move(job));
        finished_.clear();
    }
    for (auto& job : finished) job->done_ = true;
}

}  // namespace engine
