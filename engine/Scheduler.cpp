#include "engine/Scheduler.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <exception>
#include <string>
#include <utility>

#include "engine/Barrier.h"
#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {
namespace {
constexpr double kEpsilon = 1e-9;  // absorbs rounding of the fixed clock's multiples
}

// --- the promise and the awaitables -------------------------------------------------

void RoutineReachedItsEnd() {
    auto* r = Scheduler::CurrentRecord();
    if (r != nullptr && Scheduler::Active() != nullptr) Scheduler::Active()->NoteFinished(*r);
}

bool RoutineEndedEarly() {
    auto* r = Scheduler::CurrentRecord();
    return r != nullptr && r->dead;
}

bool RoutineEntersMember(EntityId member, bool& entered) {
    entered = false;
    auto* s = Scheduler::Active();
    auto* r = Scheduler::CurrentRecord();
    return s == nullptr || r == nullptr || s->EnterMember(*r, member, entered);
}

void RoutineLeavesMember(EntityId member) {
    auto* s = Scheduler::Active();
    auto* r = Scheduler::CurrentRecord();
    if (s != nullptr && r != nullptr) s->LeaveMember(*r, member);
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
    StepScope scope(this);
    auto all = records_;
    for (auto& [id, record] : all) {
        record->dead = true;
        Finish(record);
    }
    for (auto* list : {&ready_, &held_})
        for (const FrameWait& w : *list)
            if (w.record != nullptr) FreeRecord(w.record);
    for (const Due& d : timed_) FreeRecord(d.record);
    for (auto* list : {&early_, &conditions_, &endOfFrame_})
        for (auto* r : *list) FreeRecord(r);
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

std::string Scheduler::Describe(const RoutineRecord& record) const {
    std::string text = record.ownerIsComponent ? "a routine" : "an asynchronous operation";
    Entity* owner = EntityRegistry::Lookup(record.owner);
    if (auto* c = dynamic_cast<Component*>(owner)) text += " of a component on \"" + c->GetObject().GetName() + "\"";
    else if (auto* o = dynamic_cast<Object*>(owner)) text += " of \"" + o->GetName() + "\"";
    return text;
}

RoutineId Scheduler::Start(Component& owner, Routine routine) {
    auto* record = NewRecord();
    record->owner = owner.Id();
    record->ownerIsComponent = true;
    return Launch(record, std::move(routine), &owner);
}

RoutineId Scheduler::StartAsync(EntityId owner, Routine routine) {
    if (IsOwnerGone(owner)) return {};
    auto* record = NewRecord();
    record->owner = owner;
    const RoutineId id = Launch(record, std::move(routine));
    if (id && owner.slot != 0) async_.push_back(id);
    return id;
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
    current_ = record;
    // A routine of another component, started here, belongs to that component as well.
    Routine::promise_type& promise = record->root.promise();
    if (promise.member.slot != 0 && !EnterMember(*record, promise.member, promise.memberEntered)) {
        Finish(record);
        return {};
    }
    Resume(record, record->resumeAt);
    // The routine may have ended inside its first run.
    return records_.count(id.value) ? id : RoutineId{};
}

// The caller has made this scheduler the active one (see StepScope).
inline void Scheduler::Resume(RoutineRecord* record, std::coroutine_handle<> at) {
    record->running = true;
    current_ = record;
    // Only a coroutine of another kind, reached from a routine, can throw out of a resumption.
    if (!Barrier([&] { return "Resuming " + Describe(*record); }, [&] { at.resume(); })) [[unlikely]]
        record->dead = true;
    record->running = false;
    if (record->dead || record->finished) [[unlikely]] Finish(record);
}

void Scheduler::Register(RoutineRecord::Wait wait, std::coroutine_handle<> at, double seconds) {
    RoutineRecord* r = current_;
    if (r == nullptr || r->dead) return;  // a stopped routine only unwinds
    if (wait == RoutineRecord::Wait::Frame) {
        RegisterNextFrame(at);
        return;
    }
    r->resumeAt = at;
    r->registeredFrame = Stamp();
    r->listed = true;
    r->wait = wait;
    switch (wait) {
        case RoutineRecord::Wait::Seconds:
            if (ClockBehind()) {
                r->wakeTime = std::max(0.0, seconds);  // from the time the clock is about to show
                early_.push_back(r);
            } else {
                r->wakeTime = clock_.Time() + std::max(0.0, seconds);
                PushTimed(r);
            }
            break;
        case RoutineRecord::Wait::EndOfFrame: endOfFrame_.push_back(r); break;
        default:
            r->listed = false;
            r->wait = RoutineRecord::Wait::None;
            break;
    }
}

void Scheduler::RegisterCondition(std::coroutine_handle<> at, std::function<bool()> condition,
                                  std::shared_ptr<Waitable> waitable) {
    RoutineRecord* r = current_;
    if (r == nullptr || r->dead) return;
    r->resumeAt = at;
    r->registeredFrame = Stamp();
    if (!r->cold) r->cold = std::make_unique<RoutineCold>();
    r->cold->condition = std::move(condition);
    if (waitable) ++waitable->waiters_;
    r->cold->waitable = std::move(waitable);
    r->listed = true;
    r->wait = RoutineRecord::Wait::Condition;
    conditions_.push_back(r);
}

void Scheduler::ListNextFrame(RoutineRecord* r, std::coroutine_handle<> at) {
    r->listed = true;
    r->wait = RoutineRecord::Wait::Frame;
    r->held = beganAt_ >= 0;
    std::vector<FrameWait>& list = r->held ? held_ : ready_;
    r->frameSlot = static_cast<uint32_t>(list.size());
    list.push_back({r, at, !r->ownerIsComponent});
}

void Scheduler::PushTimed(RoutineRecord* record) {
    timed_.push_back({record->wakeTime, seq_++, record});
    std::push_heap(timed_.begin(), timed_.end(), DueOrder{});
}

// Drops the stopped routines from the seconds heap once they outnumber the live ones, so
// that their records go back to the pool long before their hour is over.
void Scheduler::CompactTimed() {
    if (walkingTimed_ || deadTimed_ * 2 <= timed_.size()) return;
    std::erase_if(timed_, [this](const Due& d) { return d.record->dead && !Unlist(d.record); });
    std::make_heap(timed_.begin(), timed_.end(), DueOrder{});
    if (timed_.capacity() > 4 * timed_.size() + 64) timed_.shrink_to_fit();
    deadTimed_ = 0;
}

bool Scheduler::EnterMember(RoutineRecord& record, EntityId member, bool& entered) {
    entered = false;
    if (record.dead) return false;
    if (member == record.owner) return true;
    auto* c = static_cast<Component*>(EntityRegistry::Lookup(member));
    if (c == nullptr || c->destroyed_ || !c->GetObject().IsActiveInTree()) {
        Log::Warning("A routine cannot go on in a routine of " +
                     (c ? "\"" + c->GetObject().GetName() + "\"" : std::string("a destroyed component")) +
                     ": its object is not active, so the routine ends");
        record.dead = true;
        attention_ = true;
        return false;
    }
    if (!record.cold) record.cold = std::make_unique<RoutineCold>();
    auto& members = record.cold->members;
    // The component stops the chain with its own routines (deactivation, destruction, StopAllRoutines).
    if (std::find(members.begin(), members.end(), member) == members.end()) c->routines_.push_back({record.id});
    members.push_back(member);
    entered = true;
    return true;
}

void Scheduler::LeaveMember(RoutineRecord& record, EntityId member) {
    if (!record.cold) return;
    auto& members = record.cold->members;
    auto it = std::find(members.rbegin(), members.rend(), member);
    if (it == members.rend()) return;
    members.erase(std::next(it).base());
    if (std::find(members.begin(), members.end(), member) != members.end()) return;
    if (auto* c = static_cast<Component*>(EntityRegistry::Lookup(member))) std::erase(c->routines_, RoutineId{record.id});
}

void Scheduler::Stop(RoutineId id) {
    auto it = records_.find(id.value);
    if (it == records_.end()) return;
    RoutineRecord* record = it->second;
    record->dead = true;
    // A routine that stops itself, or one further up the stack, is finished when its run returns.
    if (record->running || record == inPlace_) attention_ = true;
    else Finish(record);
}

void Scheduler::ReleaseWait(RoutineRecord& record, bool endedEarly) {
    if (!record.cold) return;
    record.cold->condition = nullptr;
    std::shared_ptr<Waitable> waitable = std::move(record.cold->waitable);
    if (!waitable || --waitable->waiters_ != 0 || !endedEarly) return;
    bool done = false;
    Barrier([&] { return "The waitable of " + Describe(record); }, [&] { done = waitable->IsDone(); });
    if (!done) Barrier([&] { return "Cancelling the waitable of " + Describe(record); }, [&] { waitable->Cancel(); });
}

void Scheduler::Finish(RoutineRecord* record) {
    records_.erase(record->id);
    record->dead = true;
    if (record->cold) {
        ReleaseWait(*record, true);
        for (EntityId member : record->cold->members)
            if (auto* c = static_cast<Component*>(EntityRegistry::Lookup(member)))
                std::erase(c->routines_, RoutineId{record->id});
        record->cold.reset();
    }
    if (Routine::Handle root = std::exchange(record->root, {})) {
        if (std::exception_ptr failure = root.promise().exception) {
            Barrier([&] {
                std::string text = Describe(*record);
                text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
                return text;
            }, [&] { std::rethrow_exception(failure); });
        }
        Barrier([&] { return "Ending " + Describe(*record); }, [&] { root.destroy(); });
    }
    if (record->ownerIsComponent) {
        if (auto* owner = static_cast<Component*>(EntityRegistry::Lookup(record->owner)))
            std::erase(owner->routines_, RoutineId{record->id});
    }
    if (record->listed && record->wait == RoutineRecord::Wait::Frame) {
        // Its entry lets go of it at once; the walk skips the empty entry.
        (record->held ? held_ : ready_)[record->frameSlot].record = nullptr;
        record->listed = false;
    }
    if (!record->listed) {
        FreeRecord(record);
    } else if (record->wait == RoutineRecord::Wait::Seconds) {
        ++deadTimed_;
        CompactTimed();
    }
}

bool Scheduler::Unlist(RoutineRecord* record) {
    record->listed = false;
    if (record->dead) {
        FreeRecord(record);
        return false;
    }
    return true;
}

size_t Scheduler::QueuedCount() const {
    return ready_.size() + held_.size() + timed_.size() + early_.size() + conditions_.size() + endOfFrame_.size() +
           timerOrder_.size() + earlyTimers_.size();
}

void Scheduler::BeginFrame() { beganAt_ = clock_.FrameCount(); }

void Scheduler::EndOrphanedOperations() {
    if (async_.empty()) return;
    std::vector<RoutineId> orphaned;
    size_t kept = 0;
    for (RoutineId id : async_) {
        auto it = records_.find(id.value);
        if (it == records_.end()) continue;
        if (IsOwnerGone(it->second->owner)) orphaned.push_back(id);
        else async_[kept++] = id;
    }
    async_.resize(kept);
    for (RoutineId id : orphaned) Stop(id);
}

// Every list below is walked over the entries it had when the walk began, by index, and
// keeps what still waits in place: entries added while it runs wait for a later frame, and
// none is lost when a call inside fails.
void Scheduler::ResumeNextFrame() {
    const size_t count = ready_.size();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        RoutineRecord* r = ready_[i].record;
        if (r == nullptr) continue;  // stopped while it waited
        const bool async = ready_[i].async;
        if (async && !OwnerAlive(*r)) [[unlikely]] {
            r->listed = false;
            Finish(r);
            continue;
        }
        // The usual case touches only this entry and the coroutine: the routine waits for
        // the next frame again and its entry stays.
        const std::coroutine_handle<> at = ready_[i].at;
        inPlace_ = r;
        current_ = r;
        if (!Barrier([&] { return "Resuming " + Describe(*r); }, [&] { at.resume(); })) [[unlikely]] {
            r->dead = true;
            attention_ = true;
        }
        const bool keep = inPlace_ == nullptr && !attention_ ? true : AfterNextFrameResume(r);
        inPlace_ = nullptr;
        if (!keep) continue;
        // Field by field: the resume may have moved the list, and a whole-entry copy through
        // the stack stalls on store forwarding.
        FrameWait& entry = ready_[kept];
        if (kept != i) {
            entry.record = r;
            entry.async = async;
            r->frameSlot = static_cast<uint32_t>(kept);
        }
        entry.at = inPlaceAt_;
        ++kept;
    }
    // Those begun in steps 1 to 6 of this frame come next, then those begun in this step.
    const auto from = ready_.begin() + static_cast<ptrdiff_t>(kept);
    ready_.erase(from, ready_.begin() + static_cast<ptrdiff_t>(count));
    ready_.insert(ready_.begin() + static_cast<ptrdiff_t>(kept), held_.begin(), held_.end());
    held_.clear();
    for (size_t j = kept; j < ready_.size(); ++j) {
        if (RoutineRecord* r = ready_[j].record) {
            r->frameSlot = static_cast<uint32_t>(j);
            r->held = false;
        }
    }
}

// A routine resumed from the next-frame list that did not simply wait for the next frame
// again: it waits on something else, has ended, or was stopped during its run. True when
// its entry stays.
bool Scheduler::AfterNextFrameResume(RoutineRecord* r) {
    attention_ = false;
    const bool again = inPlace_ == nullptr;
    if (!r->dead && !r->finished && again) return true;
    // Its entry here is dropped; the wait it began instead has listed it under another kind.
    r->listed = !again && r->wait != RoutineRecord::Wait::Frame;
    if (r->dead || r->finished) Finish(r);
    return false;
}

void Scheduler::ResumeDue() {
    StepScope scope(this);
    beganAt_ = -1;
    const int64_t frame = clock_.FrameCount();
    const double now = clock_.Time();

    EndOrphanedOperations();
    for (RoutineRecord* r : std::exchange(early_, {})) {
        if (!Unlist(r)) continue;
        r->listed = true;
        r->wakeTime += now;
        PushTimed(r);
    }
    for (uint64_t id : std::exchange(earlyTimers_, {})) {
        auto it = timers_.find(id);
        if (it == timers_.end()) continue;
        it->second.early = false;
        it->second.wake += now;
        timerOrder_.insert({it->second.wake, id});
    }

    ResumeNextFrame();

    // Seconds that are over; those begun in this frame wait for a later one.
    std::vector<Due> later;
    walkingTimed_ = true;
    while (!timed_.empty() && timed_.front().wake <= now + kEpsilon) {
        std::pop_heap(timed_.begin(), timed_.end(), DueOrder{});
        const Due due = timed_.back();
        timed_.pop_back();
        RoutineRecord* r = due.record;
        if (r->dead) {
            if (deadTimed_ > 0) --deadTimed_;
            Unlist(r);
            continue;
        }
        if (r->registeredFrame >= frame) {
            later.push_back(due);
            continue;
        }
        r->listed = false;
        if (!OwnerAlive(*r)) {
            Finish(r);
            continue;
        }
        Resume(r, r->resumeAt);
    }
    for (const Due& d : later) {
        timed_.push_back(d);
        std::push_heap(timed_.begin(), timed_.end(), DueOrder{});
    }
    walkingTimed_ = false;
    CompactTimed();

    // Conditions and waitables, looked at from the frame after they were begun.
    const size_t count = conditions_.size();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        RoutineRecord* r = conditions_[i];
        if (r->dead) {
            Unlist(r);
            continue;
        }
        if (!OwnerAlive(*r)) {  // first: the condition may read the owner
            r->listed = false;
            Finish(r);
            continue;
        }
        bool ready = false;
        if (r->registeredFrame < frame) {
            const RoutineCold& w = *r->cold;
            const bool looked = Barrier(
                [&] { return std::string(w.waitable ? "The waitable of " : "The wait condition of ") + Describe(*r); },
                [&] { ready = w.waitable ? w.waitable->IsDone() : (w.condition && w.condition()); });
            if (!looked) {
                r->listed = false;
                Finish(r);
                continue;
            }
        }
        if (!ready) {
            conditions_[kept++] = r;
            continue;
        }
        r->listed = false;
        ReleaseWait(*r, false);
        Resume(r, r->resumeAt);
    }
    conditions_.erase(conditions_.begin() + static_cast<ptrdiff_t>(kept),
                      conditions_.begin() + static_cast<ptrdiff_t>(count));

    ResumeTimers();
}

void Scheduler::ResumeEndOfFrame() {
    StepScope scope(this);
    const size_t count = endOfFrame_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineRecord* r = endOfFrame_[i];
        if (!Unlist(r)) continue;
        if (!OwnerAlive(*r)) {
            Finish(r);
            continue;
        }
        Resume(r, r->resumeAt);
    }
    endOfFrame_.erase(endOfFrame_.begin(), endOfFrame_.begin() + static_cast<ptrdiff_t>(count));
}

uint64_t Scheduler::After(double milliseconds, EntityId owner, std::function<void()> callback) {
    const uint64_t id = ++seq_;
    const double delay = std::max(0.0, milliseconds) / 1000.0;
    const bool early = ClockBehind();
    const double wake = early ? delay : clock_.Time() + delay;
    timers_.emplace(id, Timer{wake, Stamp(), owner, early, std::move(callback)});
    if (early) earlyTimers_.push_back(id);
    else timerOrder_.insert({wake, id});
    return id;
}

void Scheduler::CancelTimer(uint64_t timer) {
    auto it = timers_.find(timer);
    if (it == timers_.end()) return;
    if (!it->second.early) timerOrder_.erase({it->second.wake, timer});
    timers_.erase(it);
}

void Scheduler::ResumeTimers() {
    const double now = clock_.Time();
    const int64_t frame = clock_.FrameCount();
    std::vector<uint64_t> due;
    for (auto it = timerOrder_.begin(); it != timerOrder_.end() && it->first <= now + kEpsilon; ++it)
        due.push_back(it->second);
    for (uint64_t id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end()) continue;  // cancelled by an earlier callback
        if (it->second.frame >= frame) continue;
        std::function<void()> callback = std::move(it->second.callback);
        const EntityId owner = it->second.owner;
        timerOrder_.erase({it->second.wake, id});
        timers_.erase(it);
        if (IsOwnerGone(owner) || !callback) continue;
        Barrier(
            [&] {
                Entity* e = EntityRegistry::Lookup(owner);
                if (auto* c = dynamic_cast<Component*>(e)) return "A timer of a component on \"" + c->GetObject().GetName() + "\"";
                if (auto* o = dynamic_cast<Object*>(e)) return "A timer of \"" + o->GetName() + "\"";
                return std::string("A timer with no owner");
            },
            callback);
    }
}

}  // namespace engine
