// The AR scene and the 3D scenes as a user meets them, driven by the automation script.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Scenes.h"
#include "app/ScriptRunner.h"
#include "ar/ARContent.h"
#include "ar/DragCam.h"
#include "engine/Camera.h"
#include "engine/UsageEvents.h"
#include "engine/ui/Text.h"
#include "shell/MenuBasic.h"
#include "tests/support/TestRuntime.h"

namespace {

// Registers the app's own scenes and drives them with script lines, so a test works through the
// same paths and touches as a scripted run. Scenes are registered before the first is loaded, and
// the script features are added before a line uses them.
class ARScenesTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // These two are static and would carry the tour's position and the way back from one test
        // into the next.
        RedirectAR_Random::indexVideo = 0;
        MenuBasic::lastScene.clear();
        RegisterScenes(*runtime);
        runtime->GetScenes().LoadNow(0);
        runner = std::make_unique<ScriptRunner>(*runtime, out);
        RegisterScriptFeatures(*runner);
    }
    void TearDown() override {
        // The runner was given the runtime by reference, so it goes first.
        runner.reset();
        RuntimeTest::TearDown();
    }
    // Runs the lines and expects them all to succeed. A failed ASSERT leaves only this helper, not
    // the calling test, which is why the tests assert the active scene themselves before they go
    // on.
    void Run(const std::string& script) {
        std::istringstream in(script);
        ASSERT_EQ(runner->Run(in), 0) << out.str();
    }
    std::string Active() { return runtime->GetScenes().Active()->GetName(); }
    // Also finds inactive objects, which the checks for hidden ones depend on.
    engine::Object* At(const std::string& path) { return runner->Find(path); }

    std::ostringstream out;
    std::unique_ptr<ScriptRunner> runner;
};

TEST_F(ARScenesTest, FromTheMenuIntoARToA3DSceneAndBackThenATargetIsLost) {
    Run("wait 2\n"
        "tap Menu/Canvas/Globe/ARButton\n"
        "wait 0.5\n");
    ASSERT_EQ(Active(), "AR");
    EXPECT_EQ(runtime->GetEvents().Recorded().back().name, "Open_AR");

    // The picture of Bilbao routes to its scene after the sound and turn notices.
    Run("track Bilbao found 0 0 0.5 0\n"
        "wait 1\n");
    EXPECT_TRUE(At("AR/Canvas/MediaRouter/AudioInfo")->IsActiveSelf());
    Run("wait 5\n");
    ASSERT_EQ(Active(), "Bilbao");
    // Routing notes the scene it left; the Back button below reads this to choose where to go and
    // then clears it.
    EXPECT_EQ(MenuBasic::lastScene, "AR");
    EXPECT_EQ(runtime->GetScreen().ShownOrientation(), engine::ScreenOrientation::LandscapeRight);

    // Look around: a drag of 100 pixels up lifts the view; the narrow clamp holds at 25.
    auto* look = At("Bilbao/MainCamera")->Find<DragCam>();
    Run("wait 1.5\n"
        "drag 900 400 0 100 10\n");
    // The view turns in proportion to the distance dragged, whatever the number of frames it is
    // spread over.
    EXPECT_NEAR(look->Euler().x, 100 * look->dragSpeed * DragCam::kDegreesPerPixel, 1e-3);
    // Nine times the first distance, to run into the clamp.
    Run("drag 900 100 0 900 15\n");
    EXPECT_FLOAT_EQ(look->Euler().x, 25);
    EXPECT_FALSE(runtime->GetRenderSettings().fog) << "fog is off while the Bilbao camera shows";

    Run("tap Bilbao/Canvas/Back\n"
        "wait 0.5\n");
    ASSERT_EQ(Active(), "AR") << "entered from AR, so back to AR";
    EXPECT_TRUE(MenuBasic::lastScene.empty());
    EXPECT_FALSE(runtime->GetRenderSettings().fog) << "no fog over the camera's picture";

    // Lisboa places its lantern; lost for 3 s, the lantern goes.
    Run("wait 0.5\n"
        "track Lisboa found 0.02 -0.05 0.4 15\n"
        "wait 0.5\n");
    ASSERT_EQ(runtime->GetScenes().FindAll<AR_Object>().size(), 1u);
    EXPECT_FALSE(At("AR/Canvas/Hint")->IsActiveSelf()) << "no hint over a found picture";
    // Two seconds lost is under the limit and the further second below takes it to three, so the
    // lantern is seen on both sides of 2.5 s.
    Run("track Lisboa lost\n"
        "wait 2\n");
    EXPECT_TRUE(At("AR/Canvas/Hint")->IsActiveSelf()) << "the hint again while nothing is in view";
    EXPECT_EQ(runtime->GetScenes().FindAll<AR_Object>().size(), 1u) << "kept while lost for less than 2.5 s";
    Run("wait 1\n");
    EXPECT_TRUE(runtime->GetScenes().FindAll<AR_Object>().empty());

    Run("tap AR/Canvas/Back\n"
        "wait 1\n");
    EXPECT_EQ(Active(), "Menu");
}

TEST_F(ARScenesTest, TheModelViewerAndTheCandlesAnswerTouches) {
    Run("wait 1\n");
    runtime->GetScenes().LoadNow("Toscana3D");
    Run("wait 1.5\n"
        "slider Toscana3D/Canvas/Panel/Move/Track 0.8\n"
        "slider Toscana3D/Canvas/Panel/Zoom/Track 0.25\n"
        "tap Toscana3D/Canvas/Panel/Shadows\n");
    // The slider's 0 to 1 covers 100 units starting at 360, so 0.8 puts the model at 440. The zoom
    // is a share of 90 degrees: 0.25 gives 22.5.
    EXPECT_NEAR(At("Toscana3D/Toscana3D")->localPosition.x, 0.8f * 100 + 360, 0.5f);
    EXPECT_NEAR(At("Toscana3D/MainCamera")->Find<engine::Camera>()->fieldOfView, 0.25f * 90, 0.3f);
    // The caption names what the next tap will do, so with shadows off it offers to turn them on.
    EXPECT_EQ(At("Toscana3D/Canvas/Panel/Shadows/Caption")->Find<engine::Text>()->text, "ATIVAR SOMBRA REAL");
    EXPECT_EQ(runtime->GetRenderSettings().shadows, engine::ShadowQuality::Off);

    runtime->GetScenes().LoadNow("Velas");
    Run("wait 1.5\n");
    // The middle candle sits where the camera looks; touch the screen there.
    const float cx = runtime->GetScreen().Width() / 2.0f, cy = runtime->GetScreen().Height() / 2.0f;
    engine::Object* flame = At("Velas/Candle2/Fire");
    ASSERT_NE(flame, nullptr);
    // Screen y grows upwards, so 0.96 of the middle lies a little below it: on a screen 1920 high,
    // 921.6 instead of 960.
    Run("touch " + std::to_string(cx) + " " + std::to_string(cy * 0.96f) + "\n");
    EXPECT_TRUE(flame->IsActiveSelf()) << out.str();
    EXPECT_TRUE(log->Contains("HIT - CANDLE"));
}

TEST_F(ARScenesTest, AnObjectIsShownAfterTheNoticesAndAClipHoldsTheNextTargetBackUntilItEnds) {
    Run("wait 1\n");
    runtime->GetScenes().LoadNow("AR");
    Run("wait 0.5\n"
        "track Lisboa found 0 0 0.4 0\n"
        "wait 4.5\n");
    engine::Object* card = At("AR/Canvas/InfoLisboa");
    EXPECT_FALSE(card->IsActiveSelf()) << "the sound and turn notices come first";
    EXPECT_TRUE(At("AR/Canvas/MediaRouter/RotateInfo")->IsActiveSelf());
    // The two notices together take about five seconds: they still cover the card after 4.5 s and
    // are gone after 5.5 s.
    Run("wait 1\n");
    EXPECT_TRUE(card->IsActiveSelf());
    EXPECT_FALSE(At("AR/Canvas/MediaRouter/Blackout")->IsActiveSelf());

    // The tour's third find is its clip: it plays in place over the camera's picture and holds
    // the next target back until it ends.
    RedirectAR_Random::indexVideo = 2;
    // Lisboa is lost first so that only Roteiro asks for something. The 7 s leave room for the
    // notices before the clip starts.
    Run("track Lisboa lost\n"
        "track Roteiro found 0 0 0.4 0\n"
        "wait 7\n");
    EXPECT_TRUE(At("AR/Canvas/MediaRouter/VideoSurface")->IsActiveSelf()) << out.str();
    Run("track Bilbao found 0 0 0.5 0\n"
        "wait 1\n");
    EXPECT_EQ(Active(), "AR") << "held back while the clip plays";
    // The find made during the clip was dropped and not queued, so Bilbao has to be lost and found
    // again once the surface is hidden.
    Run("await AR/Canvas/MediaRouter/VideoSurface hidden 20\n"
        "track Bilbao lost\n"
        "track Bilbao found 0 0 0.5 0\n"
        "wait 6\n");
    EXPECT_EQ(Active(), "Bilbao") << "the clip ended, so the next target routes";
}

TEST_F(ARScenesTest, Every3DSceneGoesBackToARWhenEnteredFromThereElseToTheMenu) {
    Run("wait 1\n");
    for (const char* name : {"Bilbao", "Patagonia3D", "Toscana3D", "Velas", "UnderWater"}) {
        for (const bool fromAR : {false, true}) {
            for (const char* way : {"tap", "back"}) {
                // Set directly instead of passing through AR, so each of the 20 rounds starts from
                // a known way back, whatever the round before left.
                MenuBasic::lastScene = fromAR ? "AR" : "";
                runtime->GetScenes().LoadNow(name);
                Run("wait 1.5\n");
                ASSERT_EQ(Active(), name);
                EXPECT_FALSE(At(std::string(name) + "/Canvas/FakeLoading")->IsActiveSelf()) << "the cover goes after a second";
                // The button on the screen and the back command must lead to the same place.
                Run(std::string(way) == "tap" ? "tap " + std::string(name) + "/Canvas/Back\n" : "back\n");
                Run("wait 0.5\n");
                EXPECT_EQ(Active(), fromAR ? "AR" : "Menu") << name << " by " << way;
            }
        }
    }
}

TEST_F(ARScenesTest, LeavingARWhileAFoundPictureStillShowsItsNoticesGoesToTheMenu) {
    Run("wait 1\n");
    for (const char* way : {"back", "tap AR/Canvas/Back"}) {
        Run("tap Menu/Canvas/Globe/ARButton\n"
            "wait 0.5\n");
        ASSERT_EQ(Active(), "AR");
        Run("track Bilbao found 0 0 0.5 0\n"
            "wait 1\n");
        // Makes sure the route is still pending at the moment of leaving; otherwise the test would
        // prove nothing.
        ASSERT_TRUE(At("AR/Canvas/MediaRouter/AudioInfo")->IsActiveSelf());
        Run(std::string(way) + "\nwait 1\n");
        EXPECT_EQ(Active(), "Menu") << way << " leaves AR, rather than opening it again";
        // Longer than the notices last, so a route that outlived the AR scene would have opened
        // Bilbao by now.
        Run("wait 6\n");
        EXPECT_EQ(Active(), "Menu") << way;
        EXPECT_TRUE(MenuBasic::lastScene.empty()) << "no way back to AR is left for a later 3D scene";
        EXPECT_EQ(runtime->GetScreen().ShownOrientation(), engine::ScreenOrientation::Portrait) << way;
    }
}

TEST_F(ARScenesTest, ScriptLinesSayWhatIsWrong) {
    struct Case { const char* line; const char* says; };
    // The first line relies on the menu being the active scene. In the last one the value is
    // judged before the object: Header holds no slider either, yet the range is what is reported.
    const Case cases[] = {
        {"track Bilbao found 0 0 0.5 0", "track needs the AR scene to be loaded"},
        {"touch 10", "touch needs X Y and a number of frames"},
        {"drag 1 2 3 4 0", "drag needs an object path or a point X Y"},
        {"slider Menu/Canvas/Header 0.5", "holds no slider"},
        {"slider Menu/Canvas/Header 2", "VALUE from 0 to 1"},
    };
    Run("wait 1\n");
    for (const Case& c : cases) {
        // RunLine hands back the error text, whereas Run would fail the test on it.
        const std::string error = runner->RunLine(c.line);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << ": " << error;
    }
}

}  // namespace
