#pragma once
// auto job = engine::Workers::Get().Run<Result<Texture>>([bytes] { return DecodeImage(bytes); });
// co_await engine::WaitFor(job);      // done in the hand-over of a later frame
// Result<Texture> picture = job->Take();
//
// Worker threads for work that would stall a frame: decoding pictures now, video and
// camera frames and tracked poses as they come. A job only computes a value; it never
// touches a scene object. What the workers finished is handed over on the main thread in
// the frame step right after the network pump (HandOver), which marks those jobs done, so
// their waiters resume in that frame's routine step: always a later frame than the one
// that started the job. A job whose waiter went away is cancelled and its value dropped.
//
// Tests never sleep for a worker: with SetWaitAtHandOver(true) each hand-over first waits
// until every job started so far has finished, so a job started in frame N is delivered in
// frame N + 1. SetThreadCount(0) runs each job on the main thread, in the hand-over.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Routine.h"

namespace engine {

class WorkerJobBase : public Waitable {
public:
    bool IsDone() const override { return done_; }
    void Cancel() override { cancelled_ = true; }
    bool IsCancelled() const { return cancelled_; }

private:
    friend class Workers;
    virtual void Execute() = 0;  // on a worker thread
    bool done_ = false;          // main thread only
    std::atomic<bool> cancelled_{false};
};

template <class T>
class WorkerJob final : public WorkerJobBase {
public:
    explicit WorkerJob(std::function<T()> work) : work_(std::move(work)) {}
    // The value, once done; moved out, so call it once.
    T Take() { return std::move(*value_); }
    bool HasValue() const { return value_.has_value(); }

private:
    void Execute() override {
        if (!IsCancelled()) value_.emplace(work_());
        work_ = nullptr;
    }
    std::function<T()> work_;
    std::optional<T> value_;
};

class Workers {
public:
    // The process's pool; threads start with the first job.
    static Workers& Get();
    ~Workers();

    template <class T>
    std::shared_ptr<WorkerJob<T>> Run(std::function<T()> work) {
        auto job = std::make_shared<WorkerJob<T>>(std::move(work));
        Submit(job);
        return job;
    }

    // Frame step 4, after the network pump: marks the finished jobs done. Main thread only.
    void HandOver();

    // Blocks until every job started so far has finished on its worker.
    void WaitForPending();
    void SetWaitAtHandOver(bool wait) { waitAtHandOver_ = wait; }
    // 0 runs jobs in the hand-over, on the main thread. Waits for running jobs first.
    void SetThreadCount(int count);
    int GetThreadCount() const { return threadCount_; }
    size_t PendingCount() const;

private:
    Workers();
    void Submit(std::shared_ptr<WorkerJobBase> job);
    void StartThreads();
    void StopThreads();
    void Loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::shared_ptr<WorkerJobBase>> queue_;
    std::vector<std::shared_ptr<WorkerJobBase>> finished_;
    size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    int threadCount_;
    bool waitAtHandOver_ = false;
};

}  // namespace engine
