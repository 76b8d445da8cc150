#pragma once
// Routine Blink(Object* lamp) {            // a routine waits across frames
//     lamp->Deactivate(); co_await Seconds(0.5); lamp->Activate();
// }
// component.StartRoutine(Blink(lamp));
//
// Waits: NextFrame(), Seconds(s) and Milliseconds(ms) of the frame clock, EndOfFrame(),
// Until(condition), and WaitFor(waitable) for anything that finishes later (a web request,
// a background scene load). A routine may co_await another Routine, which then runs inline
// and resumes its caller when it ends. Routines run only on the main thread.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

struct RoutineRecord;

// True while the running routine has been stopped or failed; it then only unwinds.
bool RoutineEndedEarly();
// Tells the scheduler that the outermost coroutine of the running routine has ended.
void RoutineReachedItsEnd();

struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(RoutineId, RoutineId) = default;
};

// Something a routine can wait on. Cancel is called when the waiting routine ends early,
// so the work can stop and no callback runs.
class Waitable {
public:
    virtual ~Waitable() = default;
    virtual bool IsDone() const = 0;
    virtual void Cancel() {}
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        std::coroutine_handle<> continuation;  // the routine that awaits this one, if any
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                if (auto c = h.promise().continuation) {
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
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) { Reset(); handle_ = std::exchange(other.handle_, {}); }
        return *this;
    }
    ~Routine() { Reset(); }

    // Awaiting a routine runs it inline until it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
        handle_.promise().continuation = caller;
        return handle_;
    }
    void await_resume() const noexcept {}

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
