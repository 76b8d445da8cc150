/*
 * Pins the easing curves to known values, then runs tweens on scene objects and checks positions,
 * scales and callbacks. A tween only moves while RunFrames steps the runtime, and the expected
 * values count 60 frames to a second, so 30 frames are the midpoint of a 1.0 tween.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Ease.h"
#include "engine/Runtime.h"
#include "tests/support/TestRuntime.h"

using engine::Ease;
using engine::EaseValue;

TEST(EaseTest, CurvesAtKnownPoints) {
    struct Case { Ease ease; float t, expected; };
    // Worked by hand: CubicInOut at 0.75 is 1 - (2 * 0.25)^3 / 2 = 0.9375. BackIn dips below zero
    // before it rises, and ElasticOut at 0.075 sits where its sine term is zero, leaving exactly
    // 1.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},     {Ease::QuadIn, 0.5f, 0.25f},    {Ease::QuadOut, 0.5f, 0.75f},
        {Ease::QuadInOut, 0.25f, 0.125f}, {Ease::CubicIn, 0.5f, 0.125f},  {Ease::CubicOut, 0.5f, 0.875f},
        {Ease::CubicInOut, 0.75f, 0.9375f}, {Ease::QuartOut, 0.5f, 0.9375f}, {Ease::QuintIn, 0.5f, 0.03125f},
        {Ease::SineOut, 0.5f, 0.70710678f}, {Ease::SineInOut, 0.5f, 0.5f}, {Ease::ExpoOut, 0.5f, 0.96875f},
        {Ease::ExpoIn, 0.5f, 0.03125f},   {Ease::CircOut, 0.5f, 0.8660254f}, {Ease::BounceOut, 0.5f, 0.765625f},
        {Ease::BackIn, 0.5f, -0.0876975f}, {Ease::ElasticOut, 0.075f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4) << "ease " << static_cast<int>(c.ease) << " at " << c.t;
    for (int code = 0; code < engine::kEaseCount; ++code) {
        const Ease e = *engine::EaseFromCode(code);
        // Punch swings out and comes back, so it ends at its starting value instead of at 1.
        const float end = e == Ease::Punch ? 0.0f : 1.0f;
        EXPECT_NEAR(EaseValue(e, 0), 0, 1e-4) << code;
        EXPECT_NEAR(EaseValue(e, 1), end, 1e-4) << code;
    }
    EXPECT_FALSE(engine::EaseFromCode(33));
    EXPECT_FALSE(engine::EaseFromCode(-1));
    EXPECT_EQ(engine::EaseFromCode(16), Ease::ExpoOut);
    EXPECT_EQ(engine::EaseFromName("EaseOutCubic"), Ease::CubicOut);
}

class TweensTest : public velunor_test::RuntimeTest {};

TEST_F(TweensTest, MoveFollowsTheDefaultEaseAndCompletesOnce) {
    engine::Scene& s = LoadScene("S");
    engine::Object* parent = s.CreateRoot("p");
    parent->localPosition = {100, 0, 0};
    engine::Object* o = parent->CreateChild("o");
    int completed = 0;
    runtime->GetTweens().MoveWorld(*o, {100, 60, 0}, 1.0, {.onComplete = [&] { ++completed; }});
    runtime->RunFrames(30);
    // With no ease given QuadOut applies: halfway it is 0.75, so y is 45 of 60.
    EXPECT_NEAR(o->WorldPosition().y, 60 * EaseValue(Ease::QuadOut, 0.5f), 1e-3);
    EXPECT_NEAR(o->localPosition.x, 0, 1e-4) << "a world move under a parent moves the local position";
    runtime->RunFrames(30);
    EXPECT_FLOAT_EQ(o->WorldPosition().y, 60);
    EXPECT_EQ(completed, 1);
    // Frames past the end would expose a callback that fires again.
    runtime->RunFrames(5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(runtime->GetTweens().ActiveCount(), 0u);
}

TEST_F(TweensTest, StopAllLeavesTheValueAndSkipsCompletion) {
    engine::Scene& s = LoadScene("S");
    engine::Object* o = s.CreateRoot("o");
    bool completed = false;
    runtime->GetTweens().ScaleLocal(*o, {0, 0, 0}, 1.0, {.ease = Ease::CubicIn, .onComplete = [&] { completed = true; }});
    runtime->GetTweens().MoveWorld(*o, {5, 5, 5}, 1.0);
    runtime->RunFrames(30);
    const float mid = o->localScale.x;
    // The scale runs from 1 to 0 and CubicIn at 0.5 is 0.125, so about 0.875 is left.
    EXPECT_NEAR(mid, 1 - EaseValue(Ease::CubicIn, 0.5f), 1e-3);
    runtime->GetTweens().StopAll(*o);
    EXPECT_FALSE(runtime->GetTweens().IsTweening(*o));
    // Long enough for both tweens to have finished, had either survived StopAll.
    runtime->RunFrames(60);
    EXPECT_FLOAT_EQ(o->localScale.x, mid);
    EXPECT_FALSE(completed);
}

TEST_F(TweensTest, TweenOfADestroyedObjectEndsSilently) {
    engine::Scene& s = LoadScene("S");
    engine::Object* o = s.CreateRoot("o");
    bool completed = false;
    runtime->GetTweens().MoveWorld(*o, {1, 0, 0}, 0.1, {.onComplete = [&] { completed = true; }});
    engine::Destroy(o);
    // The tween lasts about 6 frames, so 20 would reach its completion if the destroyed object did
    // not end it.
    runtime->RunFrames(20);
    EXPECT_FALSE(completed);
    EXPECT_EQ(runtime->GetTweens().ActiveCount(), 0u);
}
