#pragma once
// Routine Blink(Object* lamp) {            // a routine waits across frames
//     lamp->Deactivate(); co_await Seconds(0.5); lamp->Activate();
// }
// component.StartRoutine(Blink(lamp));
//
// Waits: NextFrame(), Seconds(s) and Milliseconds(ms) of the frame clock, EndOfFrame(),
// Until(condition), and WaitFor(waitable) for anything that finishes later (a web request,
// a background scene load). A routine may co_await another Routine, which then runs inline
// and resumes its caller when it ends; what the inner one throws is thrown again in the
// caller at its co_await, and only what leaves the outermost routine is logged and ends it.
// A routine that is a member of a component (or takes one as its first argument) belongs
// to that component too: the whole chain ends when that component's object is deactivated
// or destroyed while the chain runs inside it. Routines run only on the main thread.
//
// g++ 12 destroys a lambda or an aggregate created inside a co_await expression twice, so
// one whose captures own something (a shared_ptr, a string) is named first, Until's too:
//     auto onImage = [menu = Handle<Menu>(this), url](net::RequestResult r) { ... };
//     co_await api->IERequestTexture(url, onImage);
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/Handle.h"

namespace engine {

struct RoutineRecord;
class Component;
class Scheduler;

// True while the running routine has been stopped; it then only unwinds.
bool RoutineEndedEarly();
// Tells the scheduler that the outermost coroutine of the running routine has ended.
void RoutineReachedItsEnd();
// The running chain enters or leaves a routine of the component `member`. Entering fails,
// and the chain ends, when that component's object is no longer active.
bool RoutineEntersMember(EntityId member, bool& entered);
void RoutineLeavesMember(EntityId member);

struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(RoutineId, RoutineId) = default;
};

// Something routines can wait on. Cancel is called when the last routine waiting on it
// ends early, so the work can stop and no callback runs; routines waiting on it from other
// owners keep waiting until then.
class Waitable {
public:
    virtual ~Waitable() = default;
    virtual bool IsDone() const = 0;
    virtual void Cancel() {}

private:
    friend class Scheduler;
    uint32_t waiters_ = 0;
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        std::coroutine_handle<> continuation;  // the routine that awaits this one, if any
        std::exception_ptr exception;          // what the body threw, for the caller
        EntityId member;                       // the component this is a routine of, if any
        bool memberEntered = false;

        promise_type() = default;
        // The coroutine's arguments, the object first for a member. Not constrained: g++ 12
        // rejects a constrained constructor for lambda coroutines, so the test is inside.
        template <class Self, class... Args>
        explicit promise_type(Self& self, Args&...) {
            if constexpr (std::is_base_of_v<Component, std::remove_cvref_t<Self>>)
                member = static_cast<const Entity&>(self).Id();
        }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                promise_type& p = h.promise();
                if (p.memberEntered) RoutineLeavesMember(p.member);
                if (auto c = p.continuation) {
                    if (!RoutineEndedEarly()) return c;
                } else {
                    RoutineReachedItsEnd();
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) { Reset(); handle_ = std::exchange(other.handle_, {}); }
        return *this;
    }
    ~Routine() { Reset(); }

    // Awaiting a routine runs it inline until it ends, and rethrows what it threw.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
        promise_type& p = handle_.promise();
        p.continuation = caller;
        if (p.member.slot != 0 && !RoutineEntersMember(p.member, p.memberEntered)) [[unlikely]]
            return std::noop_coroutine();  // the chain has ended
        return handle_;
    }
    void await_resume() const {
        if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
    }

    Handle Release() { return std::exchange(handle_, {}); }
    bool IsValid() const { return static_cast<bool>(handle_); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// The awaitables. Each registers the current routine with the scheduler.
struct NextFrameWait {
    bool await_ready() const noexcept { return false; }
    inline void await_suspend(std::coroutine_handle<> h) const;  // Scheduler.h: the hot path
    void await_resume() const noexcept {}
};
struct SecondsWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct EndOfFrameWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
struct UntilWait {
    std::function<bool()> condition;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};
struct WaitableWait {
    std::shared_ptr<Waitable> waitable;
    bool await_ready() const { return !waitable || waitable->IsDone(); }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

inline NextFrameWait NextFrame() { return {}; }
inline SecondsWait Seconds(double s) { return {s}; }
inline SecondsWait Milliseconds(double ms) { return {ms / 1000.0}; }
inline EndOfFrameWait EndOfFrame() { return {}; }
inline UntilWait Until(std::function<bool()> condition) { return {std::move(condition)}; }
inline WaitableWait WaitFor(std::shared_ptr<Waitable> w) { return {std::move(w)}; }

}  // namespace engine

#include "engine/Scheduler.h"  // the inline waits need the scheduler's definition
