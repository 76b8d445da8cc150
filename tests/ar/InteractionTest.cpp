/*
 * Checks how touches and sliders act on the 3D scenes: looking around or turning a model by
 * dragging, lighting candles by tapping, moving a model, sun and zoom, and switching fog and
 * shadows. Touches are queued and read by the next frame, so the helpers run a frame after each
 * one. The time those frames take counts towards the hint's clock and the candles' cooldown. The
 * viewer tests set a slider's value and call the matching method themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ar/BasicSystem.h"
#include "ar/Candles.h"
#include "ar/DragCam.h"
#include "ar/PointerArea.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiRect.h"
#include "motion/FadeinImage.h"
#include "shell/SceneSave.h"
#include "tests/support/TestRuntime.h"

namespace {

using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

// Shared touch helpers and a drag scene; the candle and viewer fixtures build on it.
class InteractionTest : public velunor_test::RuntimeTest {
protected:
    // A canvas over the whole screen with one full-screen area; returns the area.
    static PointerArea* AddDragArea(engine::Scene& s) {
        s.CreateRoot("Input")->Add<engine::UiInput>();
        engine::Object* canvas = s.CreateRoot("Canvas");
        canvas->Add<engine::Canvas>();
        canvas->Add<engine::UiRect>();
        engine::Object* area = canvas->CreateChild("DragArea");
        auto* rect = area->Add<engine::UiRect>();
        // Anchored from corner to corner of the canvas, so a finger going down anywhere on the
        // screen lands on the area.
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        return area->Add<PointerArea>();
    }
    // Only queues the touch; nothing reacts until a frame runs, which lets a test put several
    // fingers into one frame.
    void Finger(TouchPhase phase, Vec2 at, Vec2 delta = {}, int id = 0) {
        runtime->GetInput().Queue({.id = id, .position = at, .delta = delta, .phase = phase});
    }
    // Down at `from`, then moved by `step` for `steps` frames, then up.
    void Drag(Vec2 from, Vec2 step, int steps) {
        // A whole drag takes steps + 2 frames. Going down gets a frame of its own, so dragging is
        // switched on before the first movement arrives.
        Finger(TouchPhase::Began, from);
        runtime->Frame();
        for (int i = 0; i < steps; ++i) {
            from = from + step;
            Finger(TouchPhase::Moved, from, step);
            runtime->Frame();
        }
        Finger(TouchPhase::Ended, from);
        runtime->Frame();
    }
    // Builds a look-around camera, with the narrow clamp if bilbao is set. The scene is built
    // before LoadScene returns, so the pointer filled in by the lambda is ready to hand back.
    DragCam* LoadLook(bool bilbao) {
        DragCam* look = nullptr;
        LoadScene(bilbao ? "Bilbao" : "Look", [&](engine::Scene& s) {
            PointerArea* area = AddDragArea(s);
            engine::Object* eye = s.CreateRoot("MainCamera");
            eye->localRotation = engine::Quat::AngleAxis(30, {0, 1, 0});  // the authored view
            look = eye->Add<DragCam>();
            look->full_view = true;
            look->dragSpeed = 10;
            look->bilbao = bilbao;
            look->orientation = true;
            engine::Object* hint = s.CreateRoot("Hint");
            look->touchHelp = hint;
            // The callbacks hold a handle, so they do nothing once the camera component is gone.
            engine::Handle<DragCam> h = look;
            area->onPointerDown.Add([h] { if (h) h->Drag_On(); });
            area->onPointerUp.Add([h] { if (h) h->Drag_Off(); });
        });
        return look;
    }
};

TEST_F(InteractionTest, LookModeDragsPitchAndYawWithinTheClamp) {
    for (bool bilbao : {false, true}) {
        DragCam* look = LoadLook(bilbao);
        // 100 pixels upwards in ten moves, at speed 10: 100 x 10 x 0.0174532924 degrees.
        Drag({500, 500}, {0, 10}, 10);
        EXPECT_NEAR(look->Euler().x, 17.4532924f, 1e-3) << bilbao;
        EXPECT_NEAR(look->Euler().y, 0, 1e-6);
        EXPECT_TRUE(look->GetObject().localRotation == engine::Quat::FromEuler(look->Euler()))
            << "the angles replace the authored rotation";
        // 400 pixels up add 69.8 degrees to the 17.5 from before. The sum of 87.3 is past both
        // limits, so the pitch stops at 65 or at 25.
        Drag({500, 200}, {-10, 20}, 20);
        const float limit = bilbao ? 25 : 65;
        EXPECT_FLOAT_EQ(look->Euler().x, limit) << bilbao;
        EXPECT_NEAR(look->Euler().y, 200 * 10 * 0.0174532924f, 1e-3) << "moving left turns the view right; yaw has no limit";
        // 800 pixels down are worth 139.6 degrees, enough to cross from the upper limit to beyond
        // the lower one in either mode.
        Drag({500, 900}, {0, -40}, 20);
        EXPECT_FLOAT_EQ(look->Euler().x, -limit);
    }
}

TEST_F(InteractionTest, NoDragWithoutTheAreaTheHintGoesAndDisablingTurnsToPortrait) {
    DragCam* look = LoadLook(false);
    engine::Object* hint = runtime->GetScenes().Active()->FindPath("Hint");
    // A finger that moves without having gone down on the area: dragging is off.
    Finger(TouchPhase::Moved, {500, 500}, {0, 50});
    runtime->Frame();
    EXPECT_EQ(look->Euler().x, 0);

    Drag({500, 500}, {0, 10}, 3);
    // The drag's remaining frames and these 4.9 s come to about 4.97 s after the finger went down,
    // just before the hint goes.
    runtime->RunFor(4.9);
    EXPECT_TRUE(hint->IsActiveSelf());
    Drag({500, 500}, {0, 10}, 3);  // later drags do not start the hint's clock again
    // Brings the first clock to about 5.25 s. A clock started again by the second drag would still
    // have more than 4 s to run.
    runtime->RunFor(0.2);
    EXPECT_FALSE(hint->IsActiveSelf()) << "hidden 5 s after the first drag";

    // Both settings are put to the opposite of what disabling should leave behind.
    runtime->GetScreen().allowPortrait = false;
    runtime->GetScreen().SetOrientation(engine::ScreenOrientation::LandscapeRight);
    look->SetEnabled(false);
    EXPECT_TRUE(runtime->GetScreen().allowPortrait);
    EXPECT_EQ(runtime->GetScreen().RequestedOrientation(), engine::ScreenOrientation::Portrait);
}

TEST_F(InteractionTest, TurnModeTurnsTheObjectAboutItsOwnVerticalAxis) {
    DragCam* turn = nullptr;
    LoadScene("Turn", [&](engine::Scene& s) {
        PointerArea* area = AddDragArea(s);
        engine::Object* model = s.CreateRoot("Model");
        model->localRotation = engine::Quat::AngleAxis(90, {1, 0, 0});  // its own vertical is the world's z
        // full_view is left alone here, and that makes the drag turn the object itself instead of
        // a view.
        turn = model->Add<DragCam>();
        turn->dragSpeed = 2;
        engine::Handle<DragCam> h = turn;
        area->onPointerDown.Add([h] { h->Drag_On(); });
    });
    Drag({100, 100}, {10, 0}, 5);
    // Multiplying on the right turns about the object's own axis, on the left it would be the
    // world's. 50 pixels to the right at speed 2 come to -1.75 degrees.
    const engine::Quat expected = engine::Quat::AngleAxis(90, {1, 0, 0}) * engine::Quat::AngleAxis(-50 * 2 * 0.0174532924f, {0, 1, 0});
    const engine::Quat got = turn->GetObject().localRotation;
    EXPECT_NEAR(got.x, expected.x, 1e-5);
    EXPECT_NEAR(got.y, expected.y, 1e-5);
    EXPECT_NEAR(got.z, expected.z, 1e-5);
    EXPECT_NEAR(got.w, expected.w, 1e-5);
}

// One unlit candle straight ahead of the camera, so a touch in the middle of the screen hits it
// and one in the corner misses.
class CandleTest : public InteractionTest {
protected:
    void SetUp() override {
        InteractionTest::SetUp();
        LoadScene("Candles", [](engine::Scene& s) {
            engine::Object* eye = s.CreateRoot("MainCamera");
            // The camera and the candle carry tags besides their components; keep both when
            // changing this scene.
            eye->tag = "MainCamera";
            eye->Add<engine::Camera>();
            eye->Add<InteractionCamera>();
            auto* fader = s.CreateRoot("Fader")->Add<ImageFader>();
            (void)fader;
            engine::Object* wick = s.CreateRoot("Candle");
            wick->tag = "Candle";
            // The camera stands at the origin and looks along +z, so its middle ray passes through
            // the centre of this sphere.
            wick->localPosition = {0, 0, 3};
            wick->Add<engine::SphereCollider>()->radius = 0.5f;
            engine::Object* flame = wick->CreateChild("Fire");
            flame->Deactivate();
            wick->Add<Candle>()->fire = flame;
        });
        flame = runtime->GetScenes().Active()->FindPath("Candle/Fire");
        centre = {runtime->GetScreen().Width() / 2.0f, runtime->GetScreen().Height() / 2.0f};
    }
    // A short touch: down in one frame, up in the next, so the finger is gone before time is let
    // pass.
    void Tap(Vec2 at) {
        Finger(TouchPhase::Began, at);
        runtime->Frame();
        Finger(TouchPhase::Ended, at);
        runtime->Frame();
    }
    engine::Object* flame = nullptr;
    Vec2 centre;
};

TEST_F(CandleTest, ATapLightsTheCandleAndASecondWithinTheCooldownDoesNothing) {
    Tap(centre);
    EXPECT_TRUE(flame->IsActiveSelf());
    // Lighting a candle moves the fader up by one step, and putting it out below takes the step
    // back.
    EXPECT_NEAR(ImageFader::instance->currentColor, ImageFader::kStep, 1e-6);
    EXPECT_TRUE(log->Contains("HIT - CANDLE"));
    runtime->RunFor(1);
    Tap(centre);
    EXPECT_TRUE(flame->IsActiveSelf()) << "two taps within 2.5 s toggle once";
    // With the second before it and the frames of the taps, about 2.57 s have passed since the
    // candle was lit. The ignored tap did not start the cooldown again, or this would be too
    // early.
    runtime->RunFor(1.5);
    Tap(centre);
    EXPECT_FALSE(flame->IsActiveSelf()) << "ready again after the cooldown";
    EXPECT_NEAR(ImageFader::instance->currentColor, 0, 1e-6);
    Tap({10, 10});
    // Lets the cooldown run out, so the second touch in the corner can only fail because it
    // misses.
    runtime->RunFor(3);
    Tap({10, 10});
    EXPECT_FALSE(flame->IsActiveSelf()) << "a touch beside the candle hits nothing";
}

TEST_F(CandleTest, TwoFingersLightNothingAndAHeldFingerTogglesEachCooldown) {
    // Both fingers go down within the same frame, and one of them is right on the candle.
    Finger(TouchPhase::Began, centre, {}, 0);
    Finger(TouchPhase::Began, {10, 10}, {}, 1);
    runtime->Frame();
    EXPECT_FALSE(flame->IsActiveSelf());
    Finger(TouchPhase::Ended, centre, {}, 0);
    Finger(TouchPhase::Ended, {10, 10}, {}, 1);
    runtime->Frame();
    EXPECT_FALSE(flame->IsActiveSelf());

    int toggles = 0;
    bool was = flame->IsActiveSelf();
    Finger(TouchPhase::Began, centre);
    // Six seconds at 60 frames each; a fourth change would come at 7.5 s.
    for (int frame = 0; frame < 60 * 6; ++frame) {
        runtime->Frame();
        // Queued for the coming frame, because a held finger has to be reported again to keep
        // counting as down.
        Finger(TouchPhase::Stationary, centre);
        if (flame->IsActiveSelf() != was) ++toggles, was = !was;
    }
    EXPECT_EQ(toggles, 3) << "at 0, 2.5 and 5 s";
}

// Connects the viewer to bare sliders without a canvas. Setting a value is not expected to move
// anything; a test calls the viewer's method afterwards.
class ViewerTest : public InteractionTest {
protected:
    void SetUp() override {
        InteractionTest::SetUp();
        LoadScene("Viewer", [this](engine::Scene& s) {
            engine::Object* eye = s.CreateRoot("MainCamera");
            viewer = s.CreateRoot("Viewer")->Add<BasicSystem>();
            viewer->cam = eye->Add<engine::Camera>();
            viewer->mapObj = s.CreateRoot("Model");
            viewer->dayLight = s.CreateRoot("Sun");
            viewer->texButton = s.CreateRoot("Caption")->Add<engine::Text>();
            viewer->rotateObjSlider = s.CreateRoot("Rotate")->Add<engine::Slider>();
            viewer->moveObjSlider = s.CreateRoot("Move")->Add<engine::Slider>();
            viewer->dayLightSlider = s.CreateRoot("Light")->Add<engine::Slider>();
            viewer->zoomSlider = s.CreateRoot("Zoom")->Add<engine::Slider>();
        });
    }
    BasicSystem* viewer = nullptr;
};

TEST_F(ViewerTest, TheSlidersPlaceTheModelTheSunAndTheZoom) {
    viewer->moveObjSlider->SetValue(0.5f);
    viewer->MoveObj();
    // Half of the slider's 100 units on top of 360 gives x = 410. The y and z are fixed, and the
    // method writes them too, since the model started at the origin.
    EXPECT_EQ(viewer->mapObj->localPosition, (engine::Vec3{410, 170, -100}));
    viewer->rotateObjSlider->SetValue(0.25f);
    viewer->RotateObj();
    // The full slider is one turn of 360 degrees, so 0.25 gives 90; the sun below works alike,
    // with 0.125 for 45.
    EXPECT_NEAR(viewer->mapObj->localRotation.ToEuler().y, 90, 1e-3);
    viewer->dayLightSlider->SetValue(0.125f);
    viewer->RotateLight();
    EXPECT_NEAR(viewer->dayLight->localRotation.ToEuler().x, 45, 1e-3);
    viewer->zoomSlider->SetValue(0.5f);
    viewer->Zoom();
    EXPECT_FLOAT_EQ(viewer->cam->fieldOfView, 45);
    viewer->zoomSlider->SetValue(0);
    viewer->Zoom();
    EXPECT_EQ(viewer->cam->fieldOfView, 0) << "the value is kept as the slider says";
    // A field of view of 0 would collapse a plain projection. The ray through the very corner must
    // still be finite and point almost straight ahead.
    const auto ray = engine::ScreenPointToRay(*viewer->cam, {0, 0}, {1080, 1920});
    EXPECT_TRUE(std::isfinite(ray.direction.x) && ray.direction.z > 0.99f) << "and the projection stays usable";
}

TEST_F(ViewerTest, TheShadowButtonFlipsAndItsCaptionNamesTheNextAction) {
    auto& render = runtime->GetRenderSettings();
    viewer->ButtonEnabledLight();
    EXPECT_EQ(render.shadows, engine::ShadowQuality::Off) << "the first press turns shadows off";
    EXPECT_EQ(viewer->texButton->text, "ATIVAR SOMBRA REAL");
    viewer->ButtonEnabledLight();
    EXPECT_EQ(render.shadows, engine::ShadowQuality::HardAndSoft);
    EXPECT_EQ(viewer->texButton->text, "DESATIVAR SOMBRA REAL");
}

TEST_F(InteractionTest, FogIsOffWhileCamFogIsEnabledAndTheFocusControllerClearsTheARFlag) {
    // Both flags start at the value that the two components must change.
    SceneSave::Instance()->AR = true;
    runtime->GetRenderSettings().fog = true;
    engine::Scene& s = LoadScene("Fog", [](engine::Scene& scene) {
        engine::Object* eye = scene.CreateRoot("MainCamera");
        eye->Add<CamFog>();
        eye->Add<CameraFocusController>();
    });
    runtime->Frame();
    EXPECT_FALSE(runtime->GetRenderSettings().fog);
    EXPECT_FALSE(SceneSave::Instance()->AR);
    // Deactivating the object disables its components, and that is what brings the fog back.
    s.FindPath("MainCamera")->Deactivate();
    EXPECT_TRUE(runtime->GetRenderSettings().fog);
    // Fog is off before the camera is shown again, so a version that restored the earlier value
    // would leave it off at the end.
    runtime->GetRenderSettings().fog = false;
    s.FindPath("MainCamera")->Activate();
    s.FindPath("MainCamera")->Deactivate();
    EXPECT_TRUE(runtime->GetRenderSettings().fog) << "disabling always turns fog on";
}

}  // namespace
