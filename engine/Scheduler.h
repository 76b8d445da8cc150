#pragma once
// scheduler.Start(component, Blink(lamp));                 // a routine owned by a component
// scheduler.StartAsync(owner.Id(), FadeLater());           // ends silently once owner is gone
// scheduler.After(250, owner.Id(), [] { ... });            // a millisecond timer
//
// Resumes routines on the frame clock. Step 7 of the frame resumes, in this order: routines
// waiting for the next frame, those whose seconds are over, those whose condition holds or
// whose waitable is done, then due timers. A wait or timer begun during a frame is never
// over in that same frame, one begun in step 1 (before the clock advances) included; its
// seconds count from that frame's time. End-of-frame waits resume in step 11.
//
// Owners follow IsOwnerGone (Handle.h): an asynchronous operation whose owner is gone ends
// at the next step 7, before any of its conditions is looked at, and cancels what it waits
// on; a timer whose owner is gone ends unheard. Every call into code of others (resuming a
// routine, a condition, a waitable's IsDone and Cancel, a timer) is behind a barrier: what
// it throws is logged with whose it was, that routine or timer ends, and the step goes on.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Clock.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace engine {

class Clock;
class Component;

// What a condition or waitable wait holds, and the components whose routines the chain is
// inside; apart, so that the record fits a cache line.
struct RoutineCold {
    std::function<bool()> condition;
    std::shared_ptr<Waitable> waitable;
    std::vector<EntityId> members;  // once per level of the chain inside that component
};

struct alignas(64) RoutineRecord {
    enum class Wait : uint8_t { None, Frame, Seconds, EndOfFrame, Condition };
    std::coroutine_handle<> resumeAt;  // the innermost awaiting coroutine
    EntityId owner;
    int64_t registeredFrame = 0;
    bool ownerIsComponent : 1 = false;
    bool running : 1 = false;
    bool dead : 1 = false;
    bool listed : 1 = false;    // held by one of the wait lists, which then frees it
    bool finished : 1 = false;  // the outermost coroutine has run to its end
    bool held : 1 = false;      // its next-frame entry is in the held list
    Wait wait = Wait::None;     // the list that holds it, while listed
    uint32_t frameSlot = 0;     // the index of its next-frame entry
    Routine::Handle root;
    uint64_t id = 0;
    double wakeTime = 0;
    std::unique_ptr<RoutineCold> cold;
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

    void BeginFrame();        // before frame step 1
    void ResumeDue();         // frame step 7
    void ResumeEndOfFrame();  // frame step 11

    size_t RunningCount() const { return records_.size(); }
    size_t PendingTimerCount() const { return timers_.size(); }
    // The entries that the wait lists and the timer queue hold: the live ones, and stopped
    // routines not dropped yet (the seconds queue drops them before they outnumber the rest).
    size_t QueuedCount() const;

    // The scheduler whose routine is running now; used by the awaitables.
    static Scheduler* Active() { return active_; }
    static RoutineRecord* CurrentRecord() { return current_; }
    void Register(RoutineRecord::Wait wait, std::coroutine_handle<> at, double seconds = 0);
    void RegisterNextFrame(std::coroutine_handle<> at) {
        // Routine bodies run only inside a resumption, so there is always a current record.
        RoutineRecord* r = current_;
        if (r == inPlace_) {  // resumed from the next-frame list: its entry stays where it is
            inPlace_ = nullptr;
            inPlaceAt_ = at;
            return;
        }
        if (r->dead) [[unlikely]] return;  // a stopped routine only unwinds
        ListNextFrame(r, at);
    }
    void RegisterCondition(std::coroutine_handle<> at, std::function<bool()> condition,
                           std::shared_ptr<Waitable> waitable);
    bool EnterMember(RoutineRecord& record, EntityId member, bool& entered);
    void LeaveMember(RoutineRecord& record, EntityId member);
    // The running routine has reached its end.
    void NoteFinished(RoutineRecord& record) {
        record.finished = true;
        attention_ = true;
    }

private:
    struct Due {
        double wake;
        uint64_t seq;
        RoutineRecord* record;
    };
    struct DueOrder {  // a min-heap on (wake, seq)
        bool operator()(const Due& a, const Due& b) const { return a.wake != b.wake ? a.wake > b.wake : a.seq > b.seq; }
    };
    struct Timer {
        double wake;  // relative to the frame's time while `early`
        int64_t frame;
        EntityId owner;
        bool early;
        std::function<void()> callback;
    };

    struct StepScope;
    RoutineId Launch(RoutineRecord* record, Routine routine, Component* owner = nullptr);
    // Records come from chunks so that the frame walks them in memory order.
    RoutineRecord* NewRecord();
    void FreeRecord(RoutineRecord* record);
    void Resume(RoutineRecord* record, std::coroutine_handle<> at);
    void Finish(RoutineRecord* record);
    // Drops a record that a wait list took off; true when it should still be resumed.
    bool Unlist(RoutineRecord* record);
    // Lets go of a condition or waitable; the last waiter that ends early cancels the waitable.
    void ReleaseWait(RoutineRecord& record, bool endedEarly);
    bool OwnerAlive(const RoutineRecord& record) const {
        // A component's routines are stopped when it goes, so only async owners need a look.
        return record.ownerIsComponent || !IsOwnerGone(record.owner);
    }
    // The frame that a wait begun now belongs to.
    int64_t Stamp() const { return beganAt_ >= 0 ? beganAt_ + 1 : clock_.FrameCount(); }
    // Step 1 runs before the clock advances: seconds begun then count from the new time.
    bool ClockBehind() const { return beganAt_ >= 0 && clock_.FrameCount() == beganAt_; }
    void PushTimed(RoutineRecord* record);
    void CompactTimed();
    void EndOrphanedOperations();
    void ListNextFrame(RoutineRecord* record, std::coroutine_handle<> at);
    void ResumeNextFrame();
    bool AfterNextFrameResume(RoutineRecord* record);
    void ResumeTimers();
    std::string Describe(const RoutineRecord& record) const;

    const Clock& clock_;
    uint64_t nextId_ = 1;
    uint64_t seq_ = 0;
    int64_t beganAt_ = -1;  // the clock's frame count at BeginFrame, until step 7
    std::unordered_map<uint64_t, RoutineRecord*> records_;
    // The handle to resume sits beside its record, so that a routine that waits one frame
    // after another is resumed and kept in place without its record being loaded.
    struct FrameWait {
        RoutineRecord* record;  // null once stopped
        std::coroutine_handle<> at;
        bool async;  // the owner needs a look before the resumption
    };
    std::vector<FrameWait> ready_;  // resumed at the next step 7
    std::vector<FrameWait> held_;   // begun in steps 1 to 6: resumed one step 7 later
    // Resumed from ready_ now and not listed again yet; its running flag is not set.
    RoutineRecord* inPlace_ = nullptr;
    std::coroutine_handle<> inPlaceAt_;    // where it waits again for the next frame
    bool attention_ = false;               // a routine ended or was stopped while it ran
    std::vector<Due> timed_;  // a heap
    size_t deadTimed_ = 0;    // stopped routines still in timed_, at most
    bool walkingTimed_ = false;
    std::vector<RoutineRecord*> early_;  // seconds begun before the clock advanced
    std::vector<RoutineRecord*> conditions_;
    std::vector<RoutineRecord*> endOfFrame_;
    std::vector<RoutineId> async_;  // operations with an owner, looked at once a frame
    std::vector<std::unique_ptr<RoutineRecord[]>> recordChunks_;
    std::vector<RoutineRecord*> freeRecords_;
    // Node containers: a cancelled timer gives its memory back at once.
    std::map<uint64_t, Timer> timers_;
    std::set<std::pair<double, uint64_t>> timerOrder_;  // (wake, id) of the timers that are not early
    std::vector<uint64_t> earlyTimers_;

    static inline Scheduler* active_ = nullptr;
    static inline RoutineRecord* current_ = nullptr;
};

inline void NextFrameWait::await_suspend(std::coroutine_handle<> h) const {
    Scheduler::Active()->RegisterNextFrame(h);
}

}  // namespace engine
