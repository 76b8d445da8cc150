#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "tests/support/Recorder.h"
#include "tests/support/TestRuntime.h"

using engine::Handle;
using engine::Object;
using engine::Routine;
using testing::ElementsAre;

namespace {

class Host : public engine::Component {};

// A waitable a test finishes by hand, recording whether it was cancelled.
class ManualWait : public engine::Waitable {
public:
    bool IsDone() const override { return done; }
    void Cancel() override { cancelled = true; }
    bool done = false, cancelled = false;
};

}  // namespace

class RoutineTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        scene = &LoadScene("S");
        obj = scene->CreateRoot("host");
        host = obj->Add<Host>();
    }
    int64_t Frame() const { return runtime->GetClock().FrameCount(); }

    engine::Scene* scene = nullptr;
    Object* obj = nullptr;
    Host* host = nullptr;
    std::vector<std::string> steps;
};

TEST_F(RoutineTest, RunsToTheFirstWaitAtOnceAndResumesOnTheRightFrames) {
    std::vector<int64_t> frames;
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
    EXPECT_EQ(after, -1);
    runtime->Frame();
    EXPECT_EQ(after, start + 1);
    runtime->RunFrames(3);
    EXPECT_EQ(afterCondition, -1);
    flag = true;
    runtime->Frame();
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
    wait->done = true;
    runtime->Frame();
    EXPECT_FALSE(resumed);
}

TEST_F(RoutineTest, StopOneOrAllAndARoutineThatDeactivatesItsOwnObject) {
    int a = 0, b = 0;
    auto count = [](int* n) -> Routine {
        for (;;) { ++*n; co_await engine::NextFrame(); }
    };
    const engine::RoutineId ia = host->StartRoutine(count(&a));
    host->StartRoutine(count(&b));
    host->StopRoutine(ia);
    runtime->Frame();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    host->StopAllRoutines();
    runtime->Frame();
    EXPECT_EQ(b, 2);

    bool after = false;
    auto selfStop = [&]() -> Routine {
        obj->Deactivate();
        co_await engine::NextFrame();
        after = true;
    };
    host->StartRoutine(selfStop());
    obj->Activate();
    runtime->RunFrames(2);
    EXPECT_FALSE(after);
    EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    obj->Deactivate();
    auto body = []() -> Routine { co_return; };
    EXPECT_FALSE(host->StartRoutine(body()));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "not active"));
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAndEnds) {
    auto body = []() -> Routine {
        co_await engine::NextFrame();
        throw std::runtime_error("broken step");
    };
    host->StartRoutine(body());
    runtime->RunFrames(2);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "broken step"));
    EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u);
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
    runtime->RunFrames(4);
    EXPECT_EQ(asyncSteps, 2);
    engine::Destroy(other);
    runtime->RunFor(0.5);
    EXPECT_EQ(fired, 1) << "only the timer whose owner lives";
    EXPECT_EQ(asyncSteps, 2);
    EXPECT_EQ(runtime->GetScheduler().RunningCount(), 0u);
    EXPECT_EQ(runtime->GetScheduler().PendingTimerCount(), 0u);
}
