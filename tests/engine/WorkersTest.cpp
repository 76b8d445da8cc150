/*
 * Checks how a job handed to Workers runs and how its result reaches the routine that waits for
 * it. A test starts a routine on a Host component; the routine submits a job and awaits it, and
 * running frames on the main thread brings it back. The thread count is shared through
 * Workers::Get(), so each test sets its own and TearDown puts it back to 2.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Runtime.h"
#include "engine/Workers.h"
#include "tests/support/TestRuntime.h"

using engine::Routine;
using engine::Workers;

namespace {

class Host : public engine::Component {};

class WorkersTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        host = LoadScene("S").CreateRoot("host")->Add<Host>();
    }
    void TearDown() override {
        Workers::Get().SetThreadCount(2);
        RuntimeTest::TearDown();
    }
    int64_t Frame() const { return runtime->GetClock().FrameCount(); }

    Host* host = nullptr;
};

}  // namespace

TEST_F(WorkersTest, AJobRunsOffTheMainThreadAndIsHandedOverInTheNextFrame) {
    for (int threads : {2, 0}) {
        SCOPED_TRACE(threads);
        Workers::Get().SetThreadCount(threads);
        const auto mainThread = std::this_thread::get_id();
        int64_t started = -1, resumed = -1;
        std::thread::id ranOn, resumedOn;
        int value = 0;
        auto body = [&]() -> Routine {
            started = Frame();
            auto job = Workers::Get().Run<int>([&] {
                ranOn = std::this_thread::get_id();
                return 42;
            });
            co_await engine::WaitFor(job);
            resumed = Frame();
            resumedOn = std::this_thread::get_id();
            value = job->Take();
        };
        // The captures live in the closure and not in the coroutine, so body and the locals must
        // outlive the routine. Three frames are enough, as it ends one frame after its start.
        host->StartRoutine(body());
        runtime->RunFrames(3);
        EXPECT_EQ(resumed, started + 1);
        EXPECT_EQ(value, 42);
        EXPECT_EQ(resumedOn, mainThread);
        EXPECT_EQ(ranOn == mainThread, threads == 0) << "workers decode off the main thread; 0 runs inline";
    }
}

TEST_F(WorkersTest, AJobWhoseWaiterIsGoneIsCancelledAndNeverDelivered) {
    Workers::Get().SetThreadCount(0);  // runs in the hand-over, so the stop comes first
    std::atomic<int> ran{0};
    bool resumed = false;
    auto body = [&]() -> Routine {
        auto job = Workers::Get().Run<int>([&] { return ++ran; });
        co_await engine::WaitFor(job);
        resumed = true;
    };
    host->StartRoutine(body());
    runtime->DestroyNow(&host->GetObject());
    runtime->RunFrames(3);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(ran, 0);
    // A cancelled job must leave the queue too, not just lose its result.
    EXPECT_EQ(Workers::Get().PendingCount(), 0u);
}
