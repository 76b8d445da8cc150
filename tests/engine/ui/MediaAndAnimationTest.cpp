/*
 * Steps an animation controller and a headless video player through exact numbers of frames and
 * checks what they show and which events they raise. The counts rest on 60 frames a second, so a
 * 0.5 s fade takes 30 frames and a 1.0 s clip takes 60. Each test adds the component it needs to
 * the one Panel object, and callbacks write into locals of the test.
 */
#include <gtest/gtest.h>

#include "engine/ui/AnimationController.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/VideoPlayer.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

class MediaAndAnimationTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        object = LoadScene("S").CreateRoot("Panel");
    }
    Object* object = nullptr;
};

TEST_F(MediaAndAnimationTest, AnimationStatesPlayByNameAndAMissingOneWarns) {
    auto* anim = object->Add<AnimationController>();
    int ended = 0;
    AnimationState fade = AnimationState::Fade("Hide", 0.5, 1, 0);
    fade.onEnd = [&](Object&) { ++ended; };
    anim->AddState(fade);
    EXPECT_FALSE(anim->Play("Open"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "no state \"Open\""));
    EXPECT_FALSE(anim->IsPlaying());
    ASSERT_TRUE(anim->Play("Hide"));
    runtime->RunFrames(15);
    // 15 of 30 frames give 1 - 15/30 = 0.5. The test adds no CanvasGroup, so it relies on one
    // being there once the fade plays.
    EXPECT_NEAR(object->Find<CanvasGroup>()->alpha, 0.5f, 1e-4);
    runtime->RunFrames(15);
    EXPECT_FLOAT_EQ(object->Find<CanvasGroup>()->alpha, 0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(anim->CurrentState(), "");
}

TEST_F(MediaAndAnimationTest, AControllerReturnsToItsEntryPoseWhenItsObjectIsActivatedAgain) {
    // These values differ from both ends of the fade and the move, so finding them again means
    // they were kept from before the first Play.
    object->Add<CanvasGroup>()->alpha = 0.8f;
    object->localPosition = {5, 6, 0};
    auto* anim = object->Add<AnimationController>();
    anim->AddState(AnimationState::Fade("Fade_Out", 0.2, 1, 0));
    anim->AddState(AnimationState::Move("Away", 0.5, {0, 0, 0}, {100, 0, 0}));
    for (int shown = 0; shown < 2; ++shown) {
        ASSERT_TRUE(anim->Play("Fade_Out"));
        runtime->RunFor(0.2);
        ASSERT_FLOAT_EQ(object->Find<CanvasGroup>()->alpha, 0);
        anim->Play("Away");
        // Three of the move's 30 frames, so the object is deactivated while a state is under way.
        runtime->RunFrames(3);
        object->Deactivate();
        object->Activate();
        EXPECT_FLOAT_EQ(object->Find<CanvasGroup>()->alpha, 0.8f) << shown;
        EXPECT_EQ(object->localPosition, (Vec3{5, 6, 0})) << shown;
        EXPECT_FALSE(anim->IsPlaying()) << "the move does not go on";
        runtime->RunFor(0.5);
        EXPECT_EQ(object->localPosition, (Vec3{5, 6, 0})) << shown;
    }
}

TEST_F(MediaAndAnimationTest, HeadlessPlayerPreparesAfterAFrameAndEndsAtTheClipLength) {
    auto* player = object->Add<HeadlessVideoPlayer>();
    std::vector<std::string> events;
    player->onPrepared.Add([&](VideoPlayer& p) { events.push_back("prepared"); p.Play(); });
    player->onEndReached.Add([&](VideoPlayer&) { events.push_back("end"); });
    player->SetClip(VideoClip{.name = "mapa_hd", .duration = 1.0});
    player->Prepare();
    EXPECT_FALSE(player->IsPrepared());
    runtime->Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"prepared"}));
    ASSERT_TRUE(player->targetTexture);
    // The frame that prepared does not count towards the clip: 59 more do not end it, the 60th
    // does.
    runtime->RunFrames(59);
    EXPECT_EQ(events.size(), 1u);
    runtime->Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"prepared", "end"}));
    EXPECT_FALSE(player->IsPlaying());
    // A file that cannot be opened never prepares; Play alone prepares a good one.
    player->SetUrl((folder->path() / "missing.mp4").string());
    player->Play();
    runtime->RunFrames(10);
    EXPECT_EQ(events.size(), 2u);
    // The probe supplies a length for the same missing file, which then plays as a 0.5 s clip.
    player->probeUrl = [](std::string_view) { return std::optional<double>(0.5); };
    player->onPrepared.RemoveAll();
    player->Play();
    runtime->Frame();
    EXPECT_TRUE(player->IsPlaying());
    player->Pause();
    runtime->RunFor(1);
    EXPECT_EQ(events.size(), 2u) << "a paused video does not end";
    player->Play();
    runtime->RunFor(0.5);
    EXPECT_EQ(events.back(), "end");
}
