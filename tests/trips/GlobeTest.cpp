// The globe of the main screen under a finger, and the trips opened from it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Button.h"
#include "media/VideoOrScene.h"
#include "tests/trips/TripFixture.h"
#include "trips/GlobeRotation.h"

namespace {

class GlobeTest : public TripFixture {
protected:
    void SetUp() override {
        TripFixture::SetUp();
        LoadMenu();
        SettleStartUp();
        rotation = At("Globe")->Find<GlobeRotation>();
        ASSERT_TRUE(rotation && rotation->globe);
        centre = Centre("Globe");
        ASSERT_EQ(engine::UiHitTest::Find(runtime->GetScenes(), centre), At("Globe")->Find<engine::UiControl>())
            << "the middle of the globe is the globe's own touch area";
    }
    float Spin() { return rotation->globe->localRotation.ToEuler().y; }
    std::string State() {
        if (rotation->buttonPress) return rotation->rotateGlobe ? "?" : "held";
        return rotation->rotateGlobe ? "turning" : "resting";
    }
    void Press() { Touch(centre, engine::TouchPhase::Began); }
    void Hold(float dx = 0) { Touch(centre, dx == 0 ? engine::TouchPhase::Stationary : engine::TouchPhase::Moved, {dx, 0}); }
    void Release() { Touch(centre, engine::TouchPhase::Ended); }
    // The spin a drag of dx pixels adds.
    float DragSpin(float dx) { return dx * rotation->speed * -2 * 0.017453292f; }

    engine::Handle<GlobeRotation> rotation;
    engine::Vec2 centre;
};

TEST_F(GlobeTest, HeldTurningAndRestingAndAPressWithinHalfASecondKeepsItStill) {
    EXPECT_EQ(State(), "turning");
    const float before = Spin();
    runtime->RunFor(1);
    EXPECT_NEAR(Spin() - before, rotation->speed * 2, 0.05f) << "self-turning: speed x 2 degrees a second";
    struct Step { const char* what; std::function<void()> act; const char* state; };
    const Step steps[] = {
        {"press", [&] { Press(); }, "held"},
        {"release", [&] { Release(); }, "resting"},
        {"0.45 s later", [&] { runtime->RunFor(0.45); }, "resting"},
        {"0.1 s more", [&] { runtime->RunFor(0.1); }, "turning"},
        {"press again", [&] { Press(); }, "held"},
        {"release again", [&] { Release(); }, "resting"},
        {"0.3 s later", [&] { runtime->RunFor(0.3); }, "resting"},
        {"pressed within the half second", [&] { Press(); }, "held"},
        {"held past it", [&] { for (int i = 0; i < 30; ++i) Hold(); }, "held"},
        {"let go", [&] { Release(); runtime->RunFor(0.55); }, "turning"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(State(), s.state) << s.what;
    }
}

// The drag turns from the angle of the last release: what self-turning added is dropped at the
// drag's first frame; only the first touch counts, and a frame with no touch moves nothing.
TEST_F(GlobeTest, ADragTurnsFromTheLastReleaseFollowingOnlyTheFirstTouch) {
    runtime->RunFor(2);
    ASSERT_GT(rotation->currentRotation, 5);
    Press();
    Hold(100);
    const float dragged = GlobeRotation::UnwrapAngle(DragSpin(100));
    EXPECT_NEAR(Spin(), dragged, 1e-3f);
    runtime->RunFrames(5);  // no touch on the screen
    EXPECT_NEAR(Spin(), dragged, 1e-3f);
    // A second finger moves; the first stays.
    Touch({100, 1800}, engine::TouchPhase::Began, {}, 1);
    for (int i = 0; i < 5; ++i) {
        runtime->GetInput().Queue({.id = 0, .position = centre, .phase = engine::TouchPhase::Stationary});
        runtime->GetInput().Queue({.id = 1, .position = {100.0f + 40 * i, 1800}, .delta = {40, 0}, .phase = engine::TouchPhase::Moved, });
        runtime->Frame();
    }
    EXPECT_NEAR(Spin(), dragged, 1e-3f);
    Touch({300, 1800}, engine::TouchPhase::Ended, {}, 1);
    Hold(-50);
    const float total = DragSpin(50);
    EXPECT_NEAR(Spin(), GlobeRotation::UnwrapAngle(total), 1e-3f);
    Release();
    EXPECT_NEAR(rotation->localRotation, total, 1e-3f);
    EXPECT_EQ(rotation->rotX, 0);
    EXPECT_EQ(rotation->currentRotation, 0);
    runtime->RunFor(1.5);
    EXPECT_NEAR(rotation->localRotation + rotation->currentRotation, GlobeRotation::WrapAngle(Spin()), 1e-3f);
    // The next drag starts from that release, not from where the globe has turned to since.
    Press();
    Hold(10);
    EXPECT_NEAR(GlobeRotation::WrapAngle(Spin()), total + DragSpin(10), 1e-3f);
    EXPECT_EQ(rotation->globe->localRotation.ToEuler().z, 0);
    EXPECT_NEAR(rotation->globe->localRotation.ToEuler().x, 340, 1e-3f) << "tilted by -20 degrees";
}

TEST_F(GlobeTest, TheReleaseStoresTheSpinBetweenMinus180And180) {
    struct Case { float spin; float stored; };
    rotation->speed = 0;  // the self-turning then writes the spin as it is
    for (const Case& c : {Case{270, -90}, Case{180, 180}, Case{-200, 160}, Case{540, 180}, Case{90, 90}}) {
        rotation->localRotation = c.spin;
        runtime->Frame();
        Press();
        Release();
        EXPECT_NEAR(rotation->localRotation, c.stored, 1e-3f) << c.spin;
    }
    // A globe turned by someone else is read from its rotation.
    Press();
    rotation->globe->localRotation = engine::Quat::FromEuler({-20, 270, 0});
    Release();
    EXPECT_NEAR(rotation->localRotation, -90, 1e-3f);
}

TEST_F(GlobeTest, APinOpensItsTripOnlyOverTheBareGlobeWithNoVideoPlaying) {
    ASSERT_EQ(Tap("Globe/Pins/Toscana"), "");
    Settle();
    EXPECT_EQ(manager->currentMenu, MenuTypes::TripView);
    EXPECT_EQ(View()->currentTrip->assetName, "Toscana");
    EXPECT_EQ(State(), "turning") << "a pin is not the globe";
    Back();
    Settle();
    EXPECT_EQ(manager->currentMenu, MenuTypes::Main);
    EXPECT_EQ(Icon(), "icons/menu.png");

    // A pin touched while the options menu comes in, before it covers the pins.
    ASSERT_EQ(Tap("Header/MenuButton"), "");
    ASSERT_EQ(Tap("Globe/Pins/Quioto"), "") << "the options menu is still off screen";
    Settle();
    EXPECT_EQ(manager->currentMenu, MenuTypes::OptionsMenu);
    EXPECT_FALSE(Shown("TripView"));
    ASSERT_EQ(Tap("Header/MenuButton"), "");
    Settle();
    ASSERT_EQ(manager->currentMenu, MenuTypes::Main);

    manager->VideoOrScene->playingVideo = true;
    ASSERT_EQ(Tap("Globe/Pins/Quioto"), "");
    Settle();
    EXPECT_FALSE(Shown("TripView")) << "nothing opens while a video plays";
    manager->VideoOrScene->playingVideo = false;

    // A touch area the author left without a trip.
    engine::Object* empty = At("Globe/Pins")->CreateChild("Vazio");
    auto* rect = empty->Add<engine::UiRect>();
    rect->sizeDelta = {100, 100};
    empty->Add<engine::Button>()->onClick.Add([opener = engine::Handle<GlobeTrip>(At("Globe")->Find<GlobeTrip>())] {
        if (opener) opener->OpenTripGlobe(nullptr);
    });
    ASSERT_EQ(Tap("Globe/Pins/Vazio"), "");
    EXPECT_TRUE(log->Contains("SEM TRIP"));
    EXPECT_EQ(manager->currentMenu, MenuTypes::Main);
}

TEST(GlobeAngles, WrapAndUnwrap) {
    struct Case { float angle, wrapped, unwrapped; };
    const Case cases[] = {
        {540, 180, 540}, {-190, -190, 170}, {190, -170, 190}, {0, 0, 0},
        {-90, -90, 270}, {-360, 0, 360},    {-450, -90, 270}, {359, -1, 359},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GlobeRotation::WrapAngle(c.angle), c.wrapped) << c.angle;
        EXPECT_FLOAT_EQ(GlobeRotation::UnwrapAngle(c.angle), c.unwrapped) << c.angle;
    }
}

}  // namespace
