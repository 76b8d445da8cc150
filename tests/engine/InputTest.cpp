/*
 * Checks how touches are numbered into series of taps. Each touch is queued, one frame is run and
 * the count the runtime then reports is read, so the gap between two taps is measured in frames.
 * The state of the series lives in the runtime and carries over from one tap to the next within a
 * test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Input.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

namespace {

class InputTest : public velunor_test::RuntimeTest {
protected:
    // One frame with the given touch; returns the tap count it was read with.
    int Frame(TouchPhase phase, Vec2 at = {100, 100}, int tapCount = 0, int id = 0) {
        runtime->GetInput().Queue({.id = id, .position = at, .phase = phase, .tapCount = tapCount});
        runtime->Frame();
        const auto& touches = runtime->GetInput().Touches();
        return touches.empty() ? -1 : touches[0].tapCount;
    }
    // A tap of two frames (began, ended) after `gapFrames` frames with no touch.
    std::vector<int> Tap(int gapFrames, Vec2 at = {100, 100}) {
        runtime->RunFrames(gapFrames);
        const int began = Frame(TouchPhase::Began, at);
        return {began, Frame(TouchPhase::Ended, at)};
    }
};

TEST_F(InputTest, TapsSoonAfterAndNearThePreviousContinueTheSeries) {
    EXPECT_EQ(Tap(0), (std::vector<int>{1, 1}));
    EXPECT_EQ(Tap(3), (std::vector<int>{2, 2}));
    // 20 across and 30 down is about 36 px from the last tap.
    EXPECT_EQ(Tap(3, {120, 130}), (std::vector<int>{3, 3})) << "within 40 px";
    // The touch begins in the 18th frame after the last end, which is still in time; one more
    // empty frame in the next check makes it the 19th and breaks the series.
    EXPECT_EQ(Tap(17), (std::vector<int>{4, 4})) << "begins 0.3 s after the last end";
    EXPECT_EQ(Tap(18), (std::vector<int>{1, 1})) << "later than 0.3 s starts a new series";
    EXPECT_EQ(Tap(0, {100, 141}), (std::vector<int>{1, 1})) << "farther than 40 px starts a new series";
}

TEST_F(InputTest, LaterPhasesKeepTheirCountAndExplicitCountsStay) {
    Tap(0);
    EXPECT_EQ(Frame(TouchPhase::Began), 2);
    EXPECT_EQ(Frame(TouchPhase::Moved, {110, 100}), 2);
    EXPECT_EQ(Frame(TouchPhase::Stationary, {110, 100}), 2);
    EXPECT_EQ(Frame(TouchPhase::Ended, {110, 100}), 2);

    EXPECT_EQ(Frame(TouchPhase::Began, {110, 100}, 5), 5) << "queued with a count";
    EXPECT_EQ(Frame(TouchPhase::Ended, {110, 100}, 5), 5);
    EXPECT_EQ(Frame(TouchPhase::Began, {110, 100}), 6) << "an explicit count carries the series on";

    EXPECT_EQ(Frame(TouchPhase::Canceled, {110, 100}), 6);
    EXPECT_EQ(Frame(TouchPhase::Began, {110, 100}), 6) << "a cancelled touch is no tap: the series is still 5";
}

}  // namespace
