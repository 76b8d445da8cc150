#include "engine/Scheduler.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Log.h"

namespace engine {
namespace {
constexpr double kEpsilon = 1e-9;  // absorbs rounding of the fixed clock's multiples
}

// --- the promise and the awaitables -------------------------------------------------

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("A routine ended with an exception: " + what);
    if (auto* r = Scheduler::CurrentRecord()) r->dead = true;
}

void RoutineReachedItsEnd() {
    if (auto* r = Scheduler::CurrentRecord()) r->finished = true;
}

bool RoutineEndedEarly() {
    auto* r = Scheduler::CurrentRecord();
    return r != nullptr && r->dead;
}

void SecondsWait::await_suspend(std::coroutine_handle<> h) const {
    if (auto* s = Scheduler::Active()) s->Register(RoutineRecord::Wait::Seconds, h, seconds);
}
void EndOfFrameWait::await_suspend(std::coroutine_handle<> h) const {
    if (auto* s = Scheduler::Active()) s->Register(RoutineRecord::Wait::EndOfFrame, h);
}
void UntilWait::await_suspend(std::coroutine_handle<> h) {
    if (auto* s = Scheduler::Active()) s->RegisterCondition(h, std::move(condition), nullptr);
}
void WaitableWait::await_suspend(std::coroutine_handle<> h) {
    if (auto* s = Scheduler::Active()) s->RegisterCondition(h, nullptr, std::move(waitable));
}

// --- the scheduler ------------------------------------------------------------------

Scheduler::Scheduler(const Clock& clock) : clock_(clock) {}

// Makes this scheduler the active one for a stretch of resumptions, and puts back what was
// active before (a routine may start another inside its run).
struct Scheduler::StepScope {
    Scheduler* prevScheduler;
    RoutineRecord* prevRecord;
    explicit StepScope(Scheduler* s) : prevScheduler(std::exchange(active_, s)), prevRecord(current_) {}
    ~StepScope() {
        active_ = prevScheduler;
        current_ = prevRecord;
    }
};

Scheduler::~Scheduler() {
    auto all = records_;
    for (auto& [id, record] : all) {
        record->dead = true;
        Finish(record);
    }
    auto drop = [this](std::vector<RoutineRecord*>& list) {
        for (auto* r : list) FreeRecord(r);
        list.clear();
    };
    for (const FrameWait& w : nextFrame_) FreeRecord(w.record);
    nextFrame_.clear();
    drop(conditions_);
    drop(endOfFrame_);
    while (!timed_.empty()) {
        FreeRecord(timed_.top().record);
        timed_.pop();
    }
    for (auto* t : timerHeap_) delete t;
}

RoutineRecord* Scheduler::NewRecord() {
    if (freeRecords_.empty()) {
        constexpr size_t kChunk = 256;
        recordChunks_.push_back(std::make_unique<RoutineRecord[]>(kChunk));
        RoutineRecord* chunk = recordChunks_.back().get();
        for (size_t i = kChunk; i-- > 0;) freeRecords_.push_back(&chunk[i]);
    }
    RoutineRecord* r = freeRecords_.back();
    freeRecords_.pop_back();
    return r;
}

void Scheduler::FreeRecord(RoutineRecord* record) {
    *record = RoutineRecord{};
    freeRecords_.push_back(record);
}

RoutineId Scheduler::Start(Component& owner, Routine routine) {
    auto* record = NewRecord();
    record->owner = owner.Id();
    record->ownerIsComponent = true;
    return Launch(record, std::move(routine), &owner);
}

RoutineId Scheduler::StartAsync(EntityId owner, Routine routine) {
    auto* record = NewRecord();
    record->owner = owner;
    return Launch(record, std::move(routine));
}

RoutineId Scheduler::Launch(RoutineRecord* record, Routine routine, Component* owner) {
    if (!routine.IsValid()) {
        FreeRecord(record);
        return {};
    }
    record->id = nextId_++;
    record->root = routine.Release();
    record->resumeAt = record->root;
    records_[record->id] = record;
    const RoutineId id{record->id};
    // Listed on its owner before it runs, so that a first run which deactivates the
    // owner's object also ends this routine.
    if (owner != nullptr) owner->routines_.push_back(id);
    StepScope scope(this);
    Resume(record);
    // The routine may have ended inside its first run.
    return records_.count(id.value) ? id : RoutineId{};
}

// The caller has made this scheduler the active one (see StepScope).
inline void Scheduler::Resume(RoutineRecord* record) {
    record->running = true;
    current_ = record;
    record->resumeAt.resume();
    record->running = false;
    if (record->dead || record->finished) [[unlikely]] Finish(record);
}

void Scheduler::Register(RoutineRecord::Wait wait, std::coroutine_handle<> at, double seconds) {
    RoutineRecord* r = current_;
    if (r == nullptr || r->dead) return;  // a stopped routine only unwinds
    r->resumeAt = at;
    r->registeredFrame = clock_.FrameCount();
    r->listed = true;
    switch (wait) {
        case RoutineRecord::Wait::Frame: nextFrame_.push_back({r, at, r->registeredFrame}); break;
        case RoutineRecord::Wait::Seconds:
            r->wakeTime = clock_.Time() + std::max(0.0, seconds);
            timed_.push({r->wakeTime, seq_++, r});
            break;
        case RoutineRecord::Wait::EndOfFrame: endOfFrame_.push_back(r); break;
        default: r->listed = false; break;
    }
}

void Scheduler::RegisterCondition(std::coroutine_handle<> at, std::function<bool()> condition,
                                  std::shared_ptr<Waitable> waitable) {
    RoutineRecord* r = current_;
    if (r == nullptr || r->dead) return;
    r->resumeAt = at;
    r->registeredFrame = clock_.FrameCount();
    if (!r->cold) r->cold = std::make_unique<ConditionWait>();
    r->cold->condition = std::move(condition);
    r->cold->waitable = std::move(waitable);
    r->listed = true;
    conditions_.push_back(r);
}

void Scheduler::Stop(RoutineId id) {
    auto it = records_.find(id.value);
    if (it == records_.end()) return;
    RoutineRecord* record = it->second;
    record->dead = true;
    // A routine that stops itself is finished when its current run returns.
    if (!record->running) Finish(record);
}

void Scheduler::Finish(RoutineRecord* record) {
    records_.erase(record->id);
    if (record->cold) {
        if (record->cold->waitable && !record->cold->waitable->IsDone()) record->cold->waitable->Cancel();
        record->cold.reset();
    }
    if (record->root) {
        record->root.destroy();
        record->root = {};
    }
    if (record->ownerIsComponent) {
        if (auto* owner = static_cast<Component*>(EntityRegistry::Lookup(record->owner))) {
            auto& ids = owner->routines_;
            ids.erase(std::remove(ids.begin(), ids.end(), RoutineId{record->id}), ids.end());
        }
    }
    record->dead = true;
    if (!record->listed) FreeRecord(record);
}

bool Scheduler::Unlist(RoutineRecord* record) {
    record->listed = false;
    if (record->dead) {
        FreeRecord(record);
        return false;
    }
    return true;
}

void Scheduler::ResumeDue() {
    StepScope scope(this);
    const int64_t frame = clock_.FrameCount();
    const double now = clock_.Time();

    // Next-frame waits begun before this frame.
    std::swap(nextFrame_, nextFrameSpare_);
    nextFrame_.clear();
    for (const FrameWait& w : nextFrameSpare_) {
        RoutineRecord* r = w.record;
        if (r->dead) { Unlist(r); continue; }
        if (w.registeredFrame >= frame) { nextFrame_.push_back(w); continue; }
        r->listed = false;
        if (!OwnerAlive(*r)) { r->dead = true; Finish(r); continue; }
        r->running = true;
        current_ = r;
        w.at.resume();
        r->running = false;
        if (r->dead || r->finished) [[unlikely]] Finish(r);
    }
    nextFrameSpare_.clear();

    // Seconds that are over; those begun in this frame wait for a later one.
    std::vector<Due> later;
    while (!timed_.empty() && timed_.top().wake <= now + kEpsilon) {
        Due due = timed_.top();
        timed_.pop();
        RoutineRecord* r = due.record;
        if (r->dead) { Unlist(r); continue; }
        if (r->registeredFrame >= frame) { later.push_back(due); continue; }
        r->listed = false;
        if (!OwnerAlive(*r)) { r->dead = true; Finish(r); continue; }
        Resume(r);
    }
    for (const Due& d : later) timed_.push(d);

    // Conditions and waitables, checked from the frame after they were begun.
    std::swap(conditions_, conditionsSpare_);
    conditions_.clear();
    for (size_t i = 0; i < conditionsSpare_.size(); ++i) {
        RoutineRecord* r = conditionsSpare_[i];
        if (r->dead) { Unlist(r); continue; }
        bool ready = false;
        if (r->registeredFrame < frame) {
            try {
                const ConditionWait& w = *r->cold;
                ready = w.waitable ? w.waitable->IsDone() : (w.condition && w.condition());
            } catch (const std::exception& e) {
                Log::Error(std::string("A routine's wait condition failed: ") + e.what());
                r->dead = true;
                r->listed = false;
                Finish(r);
                continue;
            }
        }
        if (!ready) { conditions_.push_back(r); continue; }
        r->listed = false;
        r->cold.reset();
        if (!OwnerAlive(*r)) { r->dead = true; Finish(r); continue; }
        Resume(r);
    }
    conditionsSpare_.clear();

    ResumeTimers();
}

void Scheduler::ResumeEndOfFrame() {
    StepScope scope(this);
    std::swap(endOfFrame_, endOfFrameSpare_);
    endOfFrame_.clear();
    for (RoutineRecord* r : endOfFrameSpare_) {
        if (r->dead) { Unlist(r); continue; }
        r->listed = false;
        if (!OwnerAlive(*r)) { r->dead = true; Finish(r); continue; }
        Resume(r);
    }
    endOfFrameSpare_.clear();
}

uint64_t Scheduler::After(double milliseconds, EntityId owner, std::function<void()> callback) {
    auto* t = new Timer{clock_.Time() + std::max(0.0, milliseconds) / 1000.0, ++seq_, owner, std::move(callback)};
    timerHeap_.push_back(t);
    std::push_heap(timerHeap_.begin(), timerHeap_.end(), TimerOrder{});
    timers_[t->seq] = t;
    return t->seq;
}

void Scheduler::CancelTimer(uint64_t timer) {
    auto it = timers_.find(timer);
    if (it == timers_.end()) return;
    it->second->callback = nullptr;
    timers_.erase(it);
}

void Scheduler::ResumeTimers() {
    const double now = clock_.Time();
    std::vector<Timer*> due;
    while (!timerHeap_.empty() && timerHeap_.front()->wake <= now + kEpsilon) {
        std::pop_heap(timerHeap_.begin(), timerHeap_.end(), TimerOrder{});
        due.push_back(timerHeap_.back());
        timerHeap_.pop_back();
    }
    for (Timer* t : due) {
        std::unique_ptr<Timer> owned(t);
        if (!t->callback) continue;  // cancelled
        timers_.erase(t->seq);
        // An owner that is gone ends the operation silently.
        if (EntityRegistry::Lookup(t->owner) == nullptr) continue;
        try {
            t->callback();
        } catch (const std::exception& e) {
            Log::Error(std::string("A timer callback failed: ") + e.what());
        }
    }
}

}  // namespace engine
