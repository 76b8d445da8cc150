#pragma once
// scheduler.Start(component, Blink(lamp));                 // a routine owned by a component
// scheduler.StartAsync(owner.Id(), FadeLater());           // ends silently once owner is gone
// scheduler.After(250, owner.Id(), [] { ... });            // a millisecond timer
//
// Resumes routines on the frame clock. Step 7 of the frame resumes, in this order: routines
// waiting for the next frame, those whose seconds are over, those whose condition holds or
// whose waitable is done, then due timers. A wait begun during a frame is never over in
// that same frame. End-of-frame waits resume in step 11.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "engine/Clock.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace engine {

class Clock;
class Component;

// What a condition or waitable wait holds; apart, so that the record fits a cache line.
struct ConditionWait {
    std::function<bool()> condition;
    std::shared_ptr<Waitable> waitable;
};

struct alignas(64) RoutineRecord {
    enum class Wait : uint8_t { None, Frame, Seconds, EndOfFrame, Condition };
    std::coroutine_handle<> resumeAt;  // the innermost awaiting coroutine
    EntityId owner;
    int64_t registeredFrame = 0;
    bool ownerIsComponent = false;
    bool running = false;
    bool dead = false;
    bool listed = false;  // held by one of the wait lists, which then frees it
    bool finished = false;  // the outermost coroutine has run to its end
    Routine::Handle root;
    uint64_t id = 0;
    double wakeTime = 0;
    std::unique_ptr<ConditionWait> cold;
};

class Scheduler {
public:
    explicit Scheduler(const Clock& clock);
    ~Scheduler();

    RoutineId Start(Component& owner, Routine routine);
    RoutineId StartAsync(EntityId owner, Routine routine);
    void Stop(RoutineId id);
    bool IsRunning(RoutineId id) const { return records_.count(id.value) != 0; }

    uint64_t After(double milliseconds, EntityId owner, std::function<void()> callback);
    void CancelTimer(uint64_t timer);

    void ResumeDue();         // frame step 7
    void ResumeEndOfFrame();  // frame step 11

    size_t RunningCount() const { return records_.size(); }
    size_t PendingTimerCount() const { return timers_.size(); }

    // The scheduler whose routine is running now; used by the awaitables.
    static Scheduler* Active() { return active_; }
    static RoutineRecord* CurrentRecord() { return current_; }
    void Register(RoutineRecord::Wait wait, std::coroutine_handle<> at, double seconds = 0);
    void RegisterNextFrame(std::coroutine_handle<> at) {
        // Routine bodies run only inside Resume, so there is always a current record.
        RoutineRecord* r = current_;
        if (r->dead) [[unlikely]] return;  // a stopped routine only unwinds
        r->listed = true;  // the list entry carries the handle to resume
        nextFrame_.push_back({r, at, clock_.FrameCount()});
    }
    void RegisterCondition(std::coroutine_handle<> at, std::function<bool()> condition,
                           std::shared_ptr<Waitable> waitable);

private:
    struct Due {
        double wake;
        uint64_t seq;
        RoutineRecord* record;
        bool operator>(const Due& o) const { return wake != o.wake ? wake > o.wake : seq > o.seq; }
    };
    struct Timer {
        double wake;
        uint64_t seq;
        EntityId owner;
        std::function<void()> callback;
    };
    struct TimerOrder {  // a min-heap on (wake, seq)
        bool operator()(const Timer* a, const Timer* b) const {
            return a->wake != b->wake ? a->wake > b->wake : a->seq > b->seq;
        }
    };

    struct StepScope;
    RoutineId Launch(RoutineRecord* record, Routine routine, Component* owner = nullptr);
    // Records come from chunks so that the frame walks them in memory order.
    RoutineRecord* NewRecord();
    void FreeRecord(RoutineRecord* record);
    void Resume(RoutineRecord* record);
    void Finish(RoutineRecord* record);
    // Drops a record that a wait list took off; true when it should still be resumed.
    bool Unlist(RoutineRecord* record);
    bool OwnerAlive(const RoutineRecord& record) const {
        // A component's routines are stopped when it goes, so only async owners need a look.
        return record.ownerIsComponent || EntityRegistry::Lookup(record.owner) != nullptr;
    }
    void ResumeTimers();

    const Clock& clock_;
    uint64_t nextId_ = 1;
    uint64_t seq_ = 0;
    std::unordered_map<uint64_t, RoutineRecord*> records_;
    // The handle to resume sits beside its record, so that the resumption does not wait
    // for the record to load first.
    struct FrameWait {
        RoutineRecord* record;
        std::coroutine_handle<> at;
        int64_t registeredFrame;
    };
    std::vector<FrameWait> nextFrame_, nextFrameSpare_;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> timed_;
    std::vector<RoutineRecord*> conditions_, conditionsSpare_;
    std::vector<RoutineRecord*> endOfFrame_, endOfFrameSpare_;
    std::vector<std::unique_ptr<RoutineRecord[]>> recordChunks_;
    std::vector<RoutineRecord*> freeRecords_;
    std::vector<Timer*> timerHeap_;                 // owns the timers, cancelled ones too
    std::unordered_map<uint64_t, Timer*> timers_;   // the live ones, for cancelling

    static inline Scheduler* active_ = nullptr;
    static inline RoutineRecord* current_ = nullptr;
};

inline void NextFrameWait::await_suspend(std::coroutine_handle<> h) const {
    Scheduler::Active()->RegisterNextFrame(h);
}

}  // namespace engine
