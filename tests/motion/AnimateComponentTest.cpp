#include <gtest/gtest.h>

#include "engine/Ease.h"
#include "engine/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ParamTween.h"
#include "motion/AnimateComponent.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

// Definitions are written with designated initializers that leave the author's label out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

class AnimateComponentTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        scene = &LoadScene("S");
    }
    // The component is set up on an inactive object, as an author's scene holds it.
    AnimateComponent* Make(std::vector<AnimationDefinition> animations, bool disableOnFinish = false) {
        object = scene->CreateRoot("Panel");
        object->Deactivate();
        anim = object->Add<AnimateComponent>();
        if (!animations.empty()) anim->Animations = std::move(animations);
        anim->DisableOnFinish = disableOnFinish;
        return anim;
    }
    float Alpha() const {
        const CanvasGroup* g = object->Find<CanvasGroup>();
        return g != nullptr ? g->alpha : -1;
    }
    std::vector<std::shared_ptr<ParamTween>> Tweens() const { return ParamTween::List(*object); }

    Scene* scene = nullptr;
    Object* object = nullptr;
    AnimateComponent* anim = nullptr;
};

TEST_F(AnimateComponentTest, DefaultFadesInOnEveryEnableWithExponentialOut) {
    Make({});
    ASSERT_EQ(anim->Animations.size(), 1u);
    object->Activate();
    ASSERT_EQ(Tweens().size(), 1u);
    EXPECT_EQ(Tweens()[0]->Name(), "AnimateComponent");
    EXPECT_EQ(Tweens()[0]->GetKind(), ParamTween::Kind::Value);
    runtime->RunFrames(30);
    EXPECT_NEAR(Alpha(), EaseValue(Ease::ExpoOut, 0.5f), 1e-4);
    runtime->RunFrames(31);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_TRUE(Tweens().empty()) << "the finished tween is removed";

    object->Deactivate();
    object->Activate();
    runtime->Frame();
    EXPECT_LT(Alpha(), 0.2f) << "each enabling fades in again from 0";
    EXPECT_EQ(object->ComponentCount(), 2u) << "one canvas group, added once";
}

TEST_F(AnimateComponentTest, OpenAfterTheFirstEnableClearsTheEnableTweensAndRoutines) {
    Make({{.TimeToExecute = ActionTime::Enable, .Type = AnimationType::Alpha},
          {.DelayedStart = 0.5f, .TimeToExecute = ActionTime::Enable, .Type = AnimationType::Position,
           .MoveFrom = {5, 0, 0}, .MoveTo = {9, 0, 0}},
          {.TimeToExecute = ActionTime::Open, .Duration = 2, .Type = AnimationType::Scale, .From = 2, .To = 3}});
    object->Activate();
    ASSERT_EQ(Tweens().size(), 1u) << "enabling comes first";
    EXPECT_EQ(Tweens()[0]->GetKind(), ParamTween::Kind::Value);
    runtime->Frame();  // the first run
    ASSERT_EQ(Tweens().size(), 1u);
    EXPECT_EQ(Tweens()[0]->GetKind(), ParamTween::Kind::Scale);
    const float alphaAtOpen = Alpha();
    runtime->RunFor(1);
    EXPECT_FLOAT_EQ(Alpha(), alphaAtOpen) << "the fade was cleared";
    EXPECT_FLOAT_EQ(object->localPosition.x, 0) << "the waiting Enable routine never starts its tween";
    runtime->RunFor(1.1);
    EXPECT_FLOAT_EQ(object->localScale.x, 3);

    // Later enablings play Enable again; the first run does not come back.
    object->Deactivate();
    object->Activate();
    runtime->RunFor(0.6);
    EXPECT_FLOAT_EQ(object->localScale.x, 3);
    EXPECT_GT(object->localPosition.x, 5);
}

TEST_F(AnimateComponentTest, ALaterMomentStopsARoutineStillInItsDelay) {
    Make({{.DelayedStart = 0.5f, .TimeToExecute = ActionTime::Enable, .Type = AnimationType::Scale, .From = 2, .To = 3},
          {.TimeToExecute = ActionTime::Disable, .Duration = 2, .EaseType = 21, .From = 1, .To = 0}});
    object->Activate();
    runtime->RunFor(0.2);
    anim->SetEnabled(false);  // the object stays active, so the Disable fade plays
    runtime->RunFor(1);
    EXPECT_FLOAT_EQ(object->localScale.x, 1) << "the scale never started";
    ASSERT_EQ(Tweens().size(), 1u);
    EXPECT_EQ(Tweens()[0]->GetKind(), ParamTween::Kind::Value);
    EXPECT_NEAR(Alpha(), 0.5f, 0.02f);
}

TEST_F(AnimateComponentTest, NoDelayStartsTheTweenInTheTriggeringFrame) {
    for (float delay : {0.0f, -1.0f}) {
        Make({{.DelayedStart = delay, .EaseType = 21}});
        object->Activate();
        ASSERT_EQ(Tweens().size(), 1u) << delay;
        runtime->Frame();
        EXPECT_NEAR(Alpha(), 1.0f / 60, 1e-4) << "moved in the same frame's tween step";
        runtime->DestroyNow(object);
    }
}

TEST_F(AnimateComponentTest, HideBeforeStartKeepsAScaleInvisibleThroughItsDelay) {
    Make({{.HideBeforeStart = true, .DelayedStart = 2, .EaseType = 21, .Type = AnimationType::Scale, .From = 0.5f, .To = 2}});
    object->Activate();
    EXPECT_FLOAT_EQ(Alpha(), 0);
    runtime->RunFor(1.9);
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_FLOAT_EQ(object->localScale.x, 1) << "untouched during the delay";
    runtime->RunFor(0.1);
    EXPECT_FLOAT_EQ(Alpha(), 1) << "shows at once";
    EXPECT_NEAR(object->localScale.x, 0.5f, 0.05f) << "from From";
    runtime->RunFor(1);
    EXPECT_FLOAT_EQ(object->localScale.x, 2);
    EXPECT_FLOAT_EQ(object->localScale.z, 2);
}

TEST_F(AnimateComponentTest, AlphaWithHideBeforeStartStaysHiddenUntilItsTween) {
    Make({{.HideBeforeStart = true, .DelayedStart = 1, .EaseType = 21, .From = 0.5f}});
    object->Activate();
    runtime->RunFor(1 - 1.0 / 60);
    EXPECT_FLOAT_EQ(Alpha(), 0);
    runtime->Frame();
    EXPECT_NEAR(Alpha(), 0.5f, 0.01f) << "the tween sets the opacity from From, not 1";
}

TEST_F(AnimateComponentTest, OtherNamedTweensSurviveClearingAndFinishing) {
    Make({{.Duration = 0.5f}});
    object->Activate();
    ParamTween::Value(*object, Params("name", "Other", "from", 0, "to", 1, "time", 3));
    object->Deactivate();
    object->Activate();  // clears the component's tweens
    runtime->RunFor(1);  // the fade finishes
    ASSERT_EQ(Tweens().size(), 1u);
    EXPECT_EQ(Tweens()[0]->Name(), "Other");
    anim->ClearAnimation();
    EXPECT_EQ(Tweens().size(), 1u);
}

TEST_F(AnimateComponentTest, DisableOnFinishDeactivatesWhenTheFirstTweenCompletes) {
    Make({{.Duration = 0.5f}, {.Duration = 2, .Type = AnimationType::Scale, .From = 0, .To = 1}}, true);
    object->Activate();
    runtime->RunFor(0.45);
    EXPECT_TRUE(object->IsActiveSelf());
    runtime->RunFor(0.1);
    EXPECT_FALSE(object->IsActiveSelf());
    EXPECT_LT(object->localScale.x, 1) << "the slower one is left where it was";
}

TEST_F(AnimateComponentTest, APulsingFadeNeverFinishesSoDisableOnFinishKeepsItShown) {
    Make({{.Duration = 0.5f, .EaseType = 21, .From = 0.2f, .To = 1, .LoopType = 1}}, true);
    object->Activate();
    runtime->RunFor(1.75);
    EXPECT_TRUE(object->IsActiveSelf()) << "three passes and still pulsing";
    EXPECT_NEAR(Alpha(), 0.6f, 0.02f);
    ASSERT_EQ(Tweens().size(), 1u);
    EXPECT_TRUE(Tweens()[0]->IsRunning());
}

TEST_F(AnimateComponentTest, OnlyAlphaLoops) {
    struct Case { AnimationType type; bool loops; };
    for (const Case c : {Case{AnimationType::Alpha, true}, Case{AnimationType::Scale, false},
                         Case{AnimationType::Position, false}}) {
        Make({{.Duration = 0.5f, .EaseType = 21, .Type = c.type, .From = 0, .To = 1, .MoveTo = {1, 1, 1}, .LoopType = 2}});
        object->Activate();
        runtime->RunFor(0.75);
        EXPECT_EQ(Tweens().size(), c.loops ? 1u : 0u) << int(c.type);
        if (c.type == AnimationType::Alpha) { EXPECT_NEAR(Alpha(), 0.5f, 0.02f) << "on its way back"; }
        if (c.type == AnimationType::Scale) { EXPECT_FLOAT_EQ(object->localScale.x, 1); }
        if (c.type == AnimationType::Position) { EXPECT_FLOAT_EQ(object->localPosition.y, 1); }
        runtime->DestroyNow(object);
    }
}

TEST_F(AnimateComponentTest, DeactivationAndDestructionClearButPlayNothing) {
    Make({{.Duration = 2},
          {.TimeToExecute = ActionTime::Disable, .Type = AnimationType::Scale, .From = 4, .To = 5},
          {.TimeToExecute = ActionTime::Destroy, .Type = AnimationType::Scale, .From = 6, .To = 7}});
    object->Activate();
    runtime->RunFor(0.5);
    object->Deactivate();
    EXPECT_TRUE(Tweens().empty());
    EXPECT_FLOAT_EQ(object->localScale.x, 1);
    runtime->Destroy(object);
    runtime->Frame();
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
    EXPECT_EQ(ParamTween::Count(), 0u);
}

}  // namespace
