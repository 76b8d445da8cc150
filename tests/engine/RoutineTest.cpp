/*
 * Pins down when routines, timers and async operations run, resume and end. A test usually starts
 * a coroutine lambda on the fixture's component, advances frames by hand and compares counters or
 * the scheduler's own counts. Ownership runs through it all: a component's routine ends when its
 * object is deactivated or destroyed, while timers and async operations end only when their owner
 * is destroyed. Tables that need a clean runtime and log call Fresh before each case, which
 * replaces the fixture's scene, object and component.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <coroutine>
#include <stdexcept>

#include "engine/Runtime.h"
#include "engine/ui/Listeners.h"
#include "tests/support/Recorder.h"
#include "tests/support/TestRuntime.h"

using engine::Handle;
using engine::Object;
using engine::Routine;
using testing::ElementsAre;

namespace {

// Has no behaviour of its own; the tests need some component to start routines on.
class Host : public engine::Component {};

// A waitable a test finishes by hand, recording whether it was cancelled. Like a web
// request, once cancelled it never reads as done.
class ManualWait : public engine::Waitable {
public:
    bool IsDone() const override { return done && !cancelled; }
    void Cancel() override { cancelled = true; }
    // The test sets done by hand, while cancelled is set by the scheduler through Cancel.
    bool done = false, cancelled = false;
};

// A component whose member routine uses its own fields after each wait.
class Service : public engine::Component {
public:
    // Uses this after both waits, so resuming it once the component is destroyed would touch freed
    // memory. The waitable is taken by value, which keeps it alive in the coroutine's frame. The
    // counter reads 1 after the wait and 2 a frame later.
    Routine IEServe(std::shared_ptr<ManualWait> wait) {
        co_await engine::WaitFor(wait);
        ++served;
        co_await engine::NextFrame();
        ++served;
    }
    int served = 0;
};

class Flagged : public engine::Component {
public:
    // Conditions read this through their owner, so it may be looked at only while the owner lives.
    bool flag = false;
};

}  // namespace

class RoutineTest : public velunor_test::RuntimeTest {
protected:
    // The base class must be set up first, because Fresh restarts what it has created.
    void SetUp() override {
        RuntimeTest::SetUp();
        Fresh();
    }
    // A new runtime with the scene "S" and its object "host"; cases of a table start here.
    void Fresh() {
        Restart();
        // Clearing keeps one case's lines from satisfying or spoiling the log checks of the next.
        log->Clear();
        scene = &LoadScene("S");
        obj = scene->CreateRoot("host");
        host = obj->Add<Host>();
    }
    // Only reads the clock's count; the runtime's method of the same name is the one that advances
    // a frame.
    int64_t Frame() const { return runtime->GetClock().FrameCount(); }

public:  // tables of cases reach the fixture through lambdas
    // These three point into the current runtime. Fresh replaces them, so copies taken before it
    // must not be used afterwards.
    engine::Scene* scene = nullptr;
    Object* obj = nullptr;
    Host* host = nullptr;
    // Records the order of events across routines. Fresh does not clear it.
    std::vector<std::string> steps;
};

TEST_F(RoutineTest, RunsToTheFirstWaitAtOnceAndResumesOnTheRightFrames) {
    std::vector<int64_t> frames;
    // The captures live in the lambda object and not in the coroutine's frame, so a capturing
    // lambda has to be a named local that outlasts its routine. This holds for the other tests
    // here too.
    auto body = [&]() -> Routine {
        frames.push_back(Frame());
        co_await engine::NextFrame();
        frames.push_back(Frame());
        co_await engine::Seconds(0.5);
        frames.push_back(Frame());
        co_await engine::EndOfFrame();
        frames.push_back(Frame());
    };
    const int64_t start = Frame();
    host->StartRoutine(body());
    EXPECT_THAT(frames, ElementsAre(start)) << "ran inside the call";
    // The last step comes 31 frames after the start, so 40 leaves a margin in which an extra or
    // late step would show.
    runtime->RunFrames(40);
    // Next frame, then 30 frames of 1/60 s, then the end of that same frame.
    EXPECT_THAT(frames, ElementsAre(start, start + 1, start + 31, start + 31));
}

TEST_F(RoutineTest, ZeroSecondsAndConditionsWaitAtLeastOneFrame) {
    bool flag = false;
    int64_t after = -1, afterCondition = -1;
    auto body = [&]() -> Routine {
        co_await engine::Seconds(0);
        after = Frame();
        co_await engine::Until([&] { return flag; });
        afterCondition = Frame();
    };
    const int64_t start = Frame();
    host->StartRoutine(body());
    // Even a wait of zero seconds suspends, so nothing after it has run when StartRoutine returns.
    EXPECT_EQ(after, -1);
    runtime->Frame();
    EXPECT_EQ(after, start + 1);
    runtime->RunFrames(3);
    EXPECT_EQ(afterCondition, -1);
    flag = true;
    runtime->Frame();
    // One frame for the zero wait, three with the flag down and one that sees it raised make five.
    EXPECT_EQ(afterCondition, start + 5);
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndResumesItsCaller) {
    auto inner = [&]() -> Routine {
        steps.push_back("inner-begin");
        co_await engine::NextFrame();
        steps.push_back("inner-end");
    };
    auto outer = [&]() -> Routine {
        steps.push_back("outer-begin");
        // Awaiting a routine runs it at once up to its first wait. When it ends, the caller goes
        // on in the same frame, as the step list after one frame shows.
        co_await inner();
        steps.push_back("outer-end");
    };
    host->StartRoutine(outer());
    EXPECT_THAT(steps, ElementsAre("outer-begin", "inner-begin"));
    runtime->Frame();
    EXPECT_THAT(steps, ElementsAre("outer-begin", "inner-begin", "inner-end", "outer-end"));
    EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u);
}

TEST_F(RoutineTest, DisablingTheComponentKeepsRoutinesButDeactivatingTheObjectEndsThem) {
    int ticks = 0;
    auto loop = [&]() -> Routine {
        for (;;) { ++ticks; co_await engine::NextFrame(); }
    };
    host->StartRoutine(loop());
    host->SetEnabled(false);
    runtime->RunFrames(2);
    // One tick inside StartRoutine and one for each of the two frames, although the component is
    // disabled.
    EXPECT_EQ(ticks, 3);
    obj->Deactivate();
    runtime->RunFrames(2);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u);
    obj->Activate();
    runtime->RunFrames(2);
    EXPECT_EQ(ticks, 3) << "a stopped routine does not come back";
}

TEST_F(RoutineTest, DestroyedWhileWaitingEndsTheRoutineAndCancelsItsRequest) {
    auto wait = std::make_shared<ManualWait>();
    bool resumed = false;
    // A local of the coroutine, so its destructor reports the moment the suspended frame is freed.
    struct Probe { bool* destroyed; ~Probe() { *destroyed = true; } };
    bool frameFreed = false;
    auto body = [&, wait]() -> Routine {
        Probe probe{&frameFreed};
        co_await engine::WaitFor(wait);
        resumed = true;
    };
    host->StartRoutine(body());
    engine::Destroy(obj);
    runtime->Frame();
    EXPECT_TRUE(wait->cancelled);
    EXPECT_TRUE(frameFreed) << "the routine's locals are destroyed with it";
    // Finishing the request late must not bring the ended routine back.
    wait->done = true;
    runtime->Frame();
    EXPECT_FALSE(resumed);
}

TEST_F(RoutineTest, StopOneOrAllAndARoutineThatDeactivatesItsOwnObject) {
    int a = 0, b = 0;
    // Captures nothing and takes the counter as a parameter, which is copied into each coroutine's
    // frame, so two routines can share this lambda.
    auto count = [](int* n) -> Routine {
        for (;;) { ++*n; co_await engine::NextFrame(); }
    };
    const engine::RoutineId ia = host->StartRoutine(count(&a));
    host->StartRoutine(count(&b));
    host->StopRoutine(ia);
    runtime->Frame();
    // Stopped before its first frame, this one has only the tick from the start call; the other
    // got one more.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    host->StopAllRoutines();
    runtime->Frame();
    EXPECT_EQ(b, 2);

    bool after = false;
    auto selfStop = [&]() -> Routine {
        // The routine stops itself while it is still running. It gets as far as its next wait and
        // must not be resumed from there.
        obj->Deactivate();
        co_await engine::NextFrame();
        after = true;
    };
    host->StartRoutine(selfStop());
    // Activating the object again before the next frame must not revive the routine that was
    // stopped.
    obj->Activate();
    runtime->RunFrames(2);
    EXPECT_FALSE(after);
    EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    obj->Deactivate();
    auto body = []() -> Routine { co_return; };
    // The refusal shows as an id that tests false.
    EXPECT_FALSE(host->StartRoutine(body()));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "not active"));
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAndEnds) {
    auto body = []() -> Routine {
        // Waiting first makes the exception arise while the scheduler resumes the routine, not
        // inside StartRoutine.
        co_await engine::NextFrame();
        throw std::runtime_error("broken step");
    };
    host->StartRoutine(body());
    runtime->RunFrames(2);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "broken step"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "\"host\"")) << "the line says whose routine it was";
    EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u);
}

TEST_F(RoutineTest, ExceptionOfANestedRoutineReachesItsCaller) {
    struct Case {
        const char* name;
        bool throwAfterAWait;
        bool throughAMiddleRoutine;  // one that does not catch
    };
    for (const Case& c : {Case{"thrown at once", false, false}, Case{"thrown after a wait", true, false},
                          Case{"through a routine that does not catch", true, true}}) {
        SCOPED_TRACE(c.name);
        std::string caught;
        bool finished = false, middleWentOn = false;
        auto inner = [&]() -> Routine {
            // Without the wait, the exception is thrown while the caller is still in the act of
            // awaiting, before anything has been suspended. Both paths have to deliver it to the
            // same catch block.
            if (c.throwAfterAWait) co_await engine::NextFrame();
            throw std::runtime_error("inner failed");
        };
        auto middle = [&]() -> Routine {
            // The exception must pass through here and skip the next line.
            co_await inner();
            middleWentOn = true;
        };
        auto outer = [&]() -> Routine {
            try {
                if (c.throughAMiddleRoutine) co_await middle();
                else co_await inner();
            } catch (const std::runtime_error& e) {
                caught = e.what();
            }
            // Waiting again after the catch shows that the caller is still an ordinary,
            // schedulable routine.
            co_await engine::NextFrame();
            finished = true;
        };
        host->StartRoutine(outer());
        // At most two frames are needed, one for the throw and one after the catch.
        runtime->RunFrames(3);
        EXPECT_EQ(caught, "inner failed");
        EXPECT_TRUE(finished);
        EXPECT_FALSE(middleWentOn);
        EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << "a caught exception is not logged";
        EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u);
    }
}

TEST_F(RoutineTest, ChainInAnotherComponentsRoutineEndsWhenThatComponentGoes) {
    enum class Goes { Object, Component, Deactivated };
    struct Case {
        const char* name;
        Goes goes;
    };
    for (const Case& c : {Case{"object destroyed", Goes::Object}, Case{"component destroyed", Goes::Component},
                          Case{"object deactivated", Goes::Deactivated}}) {
        SCOPED_TRACE(c.name);
        Object* serviceObject = scene->CreateRoot("service");
        auto* service = serviceObject->Add<Service>();
        auto wait = std::make_shared<ManualWait>();
        bool after = false;
        // Started on the host, which stays alive and active throughout. Only the inner part
        // belongs to the service, yet losing the service has to end the outer routine as well.
        auto caller = [&]() -> Routine {
            co_await service->IEServe(wait);
            after = true;
        };
        host->StartRoutine(caller());
        // By now the chain is suspended inside the service's routine, on the waitable.
        runtime->Frame();
        if (c.goes == Goes::Object) engine::Destroy(serviceObject);
        else if (c.goes == Goes::Component) engine::Destroy(service);
        else serviceObject->Deactivate();
        runtime->Frame();
        EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u) << "the whole chain ended";
        EXPECT_TRUE(wait->cancelled);
        wait->done = true;
        runtime->RunFrames(3);
        EXPECT_FALSE(after);
        // The counter can be read only here, since in the other two cases the service no longer
        // exists.
        if (c.goes == Goes::Deactivated) {
            EXPECT_EQ(service->served, 0);
        }
        // Removes what is left, so that each case starts without the previous one's service.
        if (c.goes != Goes::Object) {
            engine::Destroy(serviceObject);
            runtime->Frame();
        }
    }

    // Once the member routine has returned, the chain no longer depends on its component.
    Object* serviceObject = scene->CreateRoot("service");
    auto* service = serviceObject->Add<Service>();
    auto wait = std::make_shared<ManualWait>();
    // Already finished, so the member routine can return without help from the test.
    wait->done = true;
    bool after = false;
    auto caller = [&]() -> Routine {
        co_await service->IEServe(wait);
        co_await engine::Seconds(0.5);
        after = true;
    };
    host->StartRoutine(caller());
    runtime->RunFrames(2);
    // Both increments have happened, so the caller has moved on to its own half-second wait.
    EXPECT_EQ(service->served, 2);
    engine::Destroy(serviceObject);
    runtime->RunFor(0.5);
    EXPECT_TRUE(after);
}

TEST_F(RoutineTest, AsyncOperationEndsAsSoonAsItsOwnerIsGone) {
    struct Case {
        const char* name;
        // Makes the routine for one case. These lambdas capture nothing; owner and waitable are
        // parameters, stored in the coroutine's frame, so the routine does not depend on the
        // lambda object.
        std::function<Routine(Flagged* owner, std::shared_ptr<ManualWait> wait)> wait;
        bool waitsOnRequest = false;
    };
    const Case cases[] = {
        {"a condition that reads its owner",
         [](Flagged* owner, auto) -> Routine { co_await engine::Until([owner] { return owner->flag; }); }},
        {"a condition that reads its owner through a handle",
         [](Flagged* owner, auto) -> Routine {
             // The handle tests false once its object is gone, so this condition could be
             // evaluated late without harm. The raw pointer in the case above could not, so there
             // the scheduler must not ask again.
             co_await engine::Until([h = Handle<Flagged>(owner)] { return h && h->flag; });
         }},
        {"a waitable", [](Flagged*, std::shared_ptr<ManualWait> w) -> Routine { co_await engine::WaitFor(w); }, true},
        {"an hour of seconds", [](Flagged*, auto) -> Routine { co_await engine::Seconds(3600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Object* ownerObject = scene->CreateRoot("owner");
        auto* owner = ownerObject->Add<Flagged>();
        auto wait = std::make_shared<ManualWait>();
        // Tied to the owner through its id, not started on a component as StartRoutine does.
        runtime->GetScheduler().StartAsync(owner->Id(), c.wait(owner, wait));
        runtime->Frame();
        // Destroys the owner between two frames, so the next frame must notice the loss before it
        // looks at the wait.
        runtime->DestroyNow(ownerObject);
        runtime->Frame();
        EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u);
        // Only the waitable case hands this object to the scheduler; in the others nobody may
        // cancel it.
        EXPECT_EQ(wait->cancelled, c.waitsOnRequest);
    }
}

TEST_F(RoutineTest, RequestOfTwoWaitersIsCancelledOnlyWhenTheLastGoes) {
    Host* other = scene->CreateRoot("other")->Add<Host>();
    auto wait = std::make_shared<ManualWait>();
    int resumed = 0;
    // Captures the waitable by reference, so each start uses whichever one the variable holds at
    // that moment.
    auto waiter = [&]() -> Routine {
        co_await engine::WaitFor(wait);
        ++resumed;
    };
    host->StartRoutine(waiter());
    other->StartRoutine(waiter());
    host->StopAllRoutines();
    runtime->Frame();
    EXPECT_FALSE(wait->cancelled) << "the other routine still waits";
    wait->done = true;
    runtime->Frame();
    // Only the routine that was not stopped goes on.
    EXPECT_EQ(resumed, 1);

    auto second = std::make_shared<ManualWait>();
    // The earlier routines are both over, so changing the variable they referred to affects only
    // the two started next.
    wait = second;
    host->StartRoutine(waiter());
    other->StartRoutine(waiter());
    host->StopAllRoutines();
    // Checked without running a frame: stopping itself decides whether the request is still
    // wanted.
    EXPECT_FALSE(second->cancelled);
    other->StopAllRoutines();
    EXPECT_TRUE(second->cancelled) << "the last waiter went";
}

TEST_F(RoutineTest, WaitsBegunWhileASceneLoadsAreNotOverInThatFrame) {
    // A scene applied in frame step 1 runs its hooks before the frame clock advances.
    struct Case {
        const char* name;
        std::function<void(engine::Component& starter, int& over)> begin;
    };
    const Case cases[] = {
        {"next frame",
         [](engine::Component& s, int& over) {
             // The lambda is a temporary that is gone after this statement, so it captures
             // nothing. The counter goes in as a reference parameter, which the coroutine's frame
             // keeps.
             s.StartRoutine([](int& n) -> Routine { co_await engine::NextFrame(); ++n; }(over));
         }},
        {"one frame of seconds",
         [](engine::Component& s, int& over) {
             s.StartRoutine([](int& n) -> Routine { co_await engine::Seconds(1.0 / 60); ++n; }(over));
         }},
        {"a condition that holds",
         [](engine::Component& s, int& over) {
             s.StartRoutine([](int& n) -> Routine { co_await engine::Until([] { return true; }); ++n; }(over));
         }},
        {"a timer of one frame",
         [](engine::Component& s, int& over) {
             // Timers count in milliseconds, so this is the length of one frame at 60 frames a
             // second.
             s.GetRuntime().GetScheduler().After(1000.0 / 60, s.Id(), [&over] { ++over; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int over = 0;
        // The cases share one runtime, so each registers its scene under a name of its own.
        const std::string name = std::string("Loaded ") + c.name;
        runtime->GetScenes().AddToBuildList(name, [&](engine::Scene& s) {
            auto* starter = s.CreateRoot("starter")->Add<velunor_test::Recorder>(&steps, "s");
            // The hook starts the wait from inside the scene load, which is the moment under test.
            starter->onCreated = [&](velunor_test::Recorder& r) { c.begin(r, over); };
        });
        runtime->GetScenes().LoadNow(name);
        runtime->Frame();
        EXPECT_EQ(over, 0) << "over in the frame it was begun";
        // The first frame applied the scene; this is the first full frame the wait has lived
        // through.
        runtime->Frame();
        EXPECT_EQ(over, 1);
    }
}

// A coroutine of another kind whose failure leaves its resume call.
struct Rethrowing {
    struct promise_type {
        Rethrowing get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        // Nothing runs at creation; the body starts when the handle is first resumed.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // The finished frame stays allocated until destroy is called on the handle.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // Rethrowing lets the exception leave resume() and counts the coroutine as finished, so
        // the handle may then only be destroyed, not resumed again.
        void unhandled_exception() { throw; }
    };
    // A plain handle that does not own the frame: whoever creates one must destroy it.
    std::coroutine_handle<promise_type> handle;
};

TEST_F(RoutineTest, ThrowingWaitsAndTimersAreLoggedAndLoseNoOtherEntry) {
    // A waitable that throws from its second look on (the first is the routine's own).
    class Throwing : public engine::Waitable {
    public:
        Throwing(bool throwOnDone, bool throwOnCancel, int* cancels)
            : throwOnDone_(throwOnDone), throwOnCancel_(throwOnCancel), cancels_(cancels) {}
        bool IsDone() const override {
            // The first look returns false and the second throws. An int is thrown because it does
            // not derive from std::exception, so a handler for that type alone would miss it.
            if (throwOnDone_ && ++looks_ > 1) throw 42;
            return false;
        }
        void Cancel() override {
            // Counted before the throw, so a failing cancel is recorded too.
            ++*cancels_;
            if (throwOnCancel_) throw 42;
        }

    private:
        bool throwOnDone_, throwOnCancel_;
        int* cancels_;
        // Mutable because the counter changes inside the const IsDone.
        mutable int looks_ = 0;
    };
    struct Case {
        const char* name;
        // Begins the failing entry (first = true) or one of those queued after it.
        std::function<void(RoutineTest& t, bool first, int& proceeded)> begin;
        // Text the error line must contain, naming the step that failed and the object it belonged
        // to.
        const char* context;
        // Set where the failure lies in cancelling, which happens only once the owner is
        // destroyed.
        bool failsWhenTheOwnerGoes = false;
    };
    auto explode = []() -> Rethrowing {
        throw 42;
        // Never reached, but its presence makes the lambda a coroutine. Without it the throw would
        // happen in the call itself.
        co_return;
    };
    Rethrowing exploding = explode();
    struct Enter {
        std::coroutine_handle<> target;
        bool await_ready() const { return false; }
        // Returning a handle makes the target run in place of the waiting routine. Its exception
        // then leaves the resume call made by the scheduler, without passing through the routine's
        // own handling.
        std::coroutine_handle<> await_suspend(std::coroutine_handle<>) const { return target; }
        void await_resume() const {}
    };
    const Case cases[] = {
        {"a condition",
         [](RoutineTest& t, bool first, int& proceeded) {
             t.host->StartRoutine([](bool fails, int& n) -> Routine {
                 co_await engine::Until([fails]() -> bool {
                     if (fails) throw 42;
                     return true;
                 });
                 ++n;
             }(first, proceeded));
         },
         "The wait condition of a routine of a component on \"host\""},
        {"a waitable's IsDone",
         [](RoutineTest& t, bool first, int& proceeded) {
             t.host->StartRoutine([](bool fails, int& n) -> Routine {
                 auto w = std::make_shared<ManualWait>();
                 w->done = !fails;
                 // The failing routine takes its first look when it starts and throws on the
                 // scheduler's next one. The others wait one frame and then find their waitable
                 // done.
                 if (fails) co_await engine::WaitFor(std::make_shared<Throwing>(true, false, &n));
                 else co_await engine::NextFrame();
                 co_await engine::WaitFor(w);
                 ++n;
             }(first, proceeded));
         },
         "The waitable of a routine of a component on \"host\""},
        {"a resumption",
         [h = exploding.handle](RoutineTest& t, bool first, int& proceeded) {
             t.host->StartRoutine([](std::coroutine_handle<> target, int& n) -> Routine {
                 co_await engine::NextFrame();
                 // An empty handle tests false, so only the first entry enters the throwing
                 // coroutine.
                 if (target) co_await Enter{target};
                 ++n;
             }(first ? std::coroutine_handle<>(h) : std::coroutine_handle<>(), proceeded));
         },
         "Resuming a routine of a component on \"host\""},
        {"a timer",
         [](RoutineTest& t, bool first, int& proceeded) {
             t.runtime->GetScheduler().After(0, t.obj->Id(), [first, &proceeded] {
                 if (first) throw 42;
                 ++proceeded;
             });
         },
         "A timer of \"host\""},
        {"a waitable's Cancel",
         [](RoutineTest& t, bool first, int& proceeded) {
             t.host->StartRoutine(
                 [](std::shared_ptr<Throwing> w) -> Routine { co_await engine::WaitFor(w); }(
                     std::make_shared<Throwing>(false, first, &proceeded)));
         },
         "Cancelling the waitable of a routine of a component on \"host\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // The failing entry counts into unused, so proceeded reflects only the entries queued
        // after it.
        int proceeded = 0, unused = 0;
        c.begin(*this, true, unused);
        for (int i = 0; i < 5; ++i) c.begin(*this, false, proceeded);
        if (c.failsWhenTheOwnerGoes) engine::Destroy(obj);
        // The exceptions must be caught inside the scheduler and not escape through the frame
        // loop.
        EXPECT_NO_THROW(runtime->RunFrames(3));
        EXPECT_EQ(proceeded, 5) << "every entry queued after the failing one";
        EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u) << "the failing routine ended too";
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error, c.context));
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "not a std::exception"));
    }
    // The coroutine suspends at its end and has no owner, so its frame is freed by hand, once the
    // last case is over.
    exploding.handle.destroy();
}

TEST_F(RoutineTest, EmptyOwnerMeansNoOwnerForTimersAndListeners) {
    struct Case {
        const char* name;
        int owner;  // 0: none, 1: a live object, 2: a destroyed one
        bool called;
    };
    for (const Case& c : {Case{"no owner", 0, true}, Case{"a live owner", 1, true}, Case{"a destroyed owner", 2, false}}) {
        SCOPED_TRACE(c.name);
        Fresh();
        // A default id is empty and stands for no owner, which differs from an id whose object is
        // gone.
        engine::EntityId owner;
        if (c.owner > 0) owner = scene->CreateRoot("owner")->Id();
        // The id is kept after the object is destroyed, so it is set but no longer leads to
        // anything.
        if (c.owner == 2) runtime->DestroyNow(static_cast<Object*>(engine::EntityRegistry::Lookup(owner)));
        int timer = 0, listener = 0, loaded = 0;
        runtime->GetScheduler().After(0, owner, [&] { ++timer; });
        engine::Listeners<> listeners;
        listeners.Add(owner, [&] { ++listener; });
        listeners.Invoke();
        runtime->GetScenes().AddLoadedListener(owner, [&](engine::Scene&) { ++loaded; });
        runtime->GetScenes().LoadNow("S", engine::LoadMode::Add);
        // One frame is enough for the zero-delay timer to come due.
        runtime->Frame();
        // The flag converts to 0 or 1, so this also rejects a second call.
        EXPECT_EQ(timer, c.called);
        EXPECT_EQ(listener, c.called);
        EXPECT_EQ(loaded, c.called);
        EXPECT_EQ(log->Count(engine::LogLevel::Warning) + log->Count(engine::LogLevel::Error), 0u);
        // The timer of the destroyed owner must be removed, not merely skipped.
        EXPECT_EQ(runtime->GetScheduler().PendingTimerCount(), 0u);
    }
}

TEST_F(RoutineTest, CancelledTimersAndStoppedWaitsAreDroppedAtOnce) {
    // Both used to stay queued until their hour was over (100,000 timers held 6 MiB).
    constexpr int kCount = 1000;
    engine::Scheduler& scheduler = runtime->GetScheduler();
    // Compared against a baseline, so the test does not assume an empty queue at the start.
    const size_t idle = scheduler.QueuedCount();
    std::vector<uint64_t> timers;
    // The delay is in milliseconds: 3600e3 is one hour, far beyond the test's run.
    for (int i = 0; i < kCount; ++i) timers.push_back(scheduler.After(3600e3, obj->Id(), [] {}));
    auto hour = []() -> Routine { co_await engine::Seconds(3600); };
    for (int i = 0; i < kCount; ++i) host->StartRoutine(hour());
    EXPECT_EQ(scheduler.QueuedCount(), idle + 2 * kCount);
    for (uint64_t t : timers) scheduler.CancelTimer(t);
    host->StopAllRoutines();
    // No frame has run since the cancels, so the entries must be removed by the calls themselves
    // and not by a later sweep.
    EXPECT_EQ(scheduler.QueuedCount(), idle);
    EXPECT_EQ(scheduler.PendingTimerCount(), 0u);
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(RoutineTest, TimersAndAsyncOperationsEndSilentlyWhenTheirOwnerIsGone) {
    Object* other = scene->CreateRoot("owner");
    int fired = 0, asyncSteps = 0;
    runtime->GetScheduler().After(100, other->Id(), [&] { ++fired; });
    runtime->GetScheduler().After(100, obj->Id(), [&] { ++fired; });
    auto op = [&]() -> Routine {
        ++asyncSteps;
        co_await engine::Milliseconds(50);
        ++asyncSteps;
        co_await engine::Milliseconds(200);
        ++asyncSteps;
    };
    runtime->GetScheduler().StartAsync(other->Id(), op());
    other->Deactivate();  // an async operation is not tied to activity
    // Four frames are about 67 ms: past the 50 ms wait, so the second step has run, but short of
    // the 100 ms timers and the 200 ms wait.
    runtime->RunFrames(4);
    EXPECT_EQ(asyncSteps, 2);
    engine::Destroy(other);
    // Half a second outlasts the timers and the remaining wait, so whatever survived the destroyed
    // owner would have run by now.
    runtime->RunFor(0.5);
    EXPECT_EQ(fired, 1) << "only the timer whose owner lives";
    EXPECT_EQ(asyncSteps, 2);
    EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u);
    EXPECT_EQ(runtime->GetScheduler().PendingTimerCount(), 0u);
}
