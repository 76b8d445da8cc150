/*
 * Checks how tracker reports become target objects in the scene: a found picture switches its
 * target on and places it relative to the AR camera, a lost one switches it off. Reports are
 * queued on the scripted tracker and take effect in the next frame. The other tests cover reports
 * that must be refused and a camera that cannot start. A recorder on the target logs when its
 * content is created and disabled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ar/ImageTarget.h"
#include "ar/ImageTracking.h"
#include "tests/support/Recorder.h"
#include "tests/support/TestRuntime.h"

namespace {

using engine::Quat;
using engine::Vec3;

// Loads a kit whose camera is neither at the origin nor facing forward, so a pose used without the
// camera's own placement gives wrong numbers.
class ImageTrackingTest : public velunor_test::RuntimeTest {
protected:
    void TearDown() override {
        // Static, so a tracker factory set by one test would otherwise serve the next.
        ImageTracking::cameraTracker = nullptr;
        RuntimeTest::TearDown();
    }
    // An AR camera turned and moved, a notice, and one target with a recorder on it.
    void Load() {
        LoadScene("AR", [this](engine::Scene& s) {
            engine::Object* kitObject = s.CreateRoot("ImageTracking");
            auto* kit = kitObject->Add<ImageTracking>();
            engine::Object* eye = s.CreateRoot("ARCamera");
            eye->localPosition = {0, 1, 0};
            eye->localRotation = Quat::AngleAxis(90, {0, 1, 0});
            kit->arCamera = eye;
            engine::Object* notice = s.CreateRoot("Notice");
            // Starts hidden, so finding it active later means the kit showed it.
            notice->Deactivate();
            kit->notice = notice;
            engine::Object* target = s.CreateRoot("Bilbao");
            target->Add<ImageTarget>()->targetName = "Bilbao";
            // Writes into the fixture's journal, which therefore has to outlive the scene.
            target->Add<velunor_test::Recorder>(&journal, "content");
        });
        kit = ImageTracking::instance.Get();
        target = runtime->GetScenes().Active()->FindPath("Bilbao");
    }
    std::vector<std::string> journal;
    ImageTracking* kit = nullptr;
    engine::Object* target = nullptr;
};

TEST_F(ImageTrackingTest, FoundPlacesAndActivatesTheTargetAndLostDeactivatesIt) {
    Load();
    ASSERT_NE(kit, nullptr);
    ASSERT_NE(kit->Scripted(), nullptr);
    EXPECT_EQ(kit->Database()->pictures.size(), 6u) << "the shipped pictures";
    EXPECT_FALSE(target->IsActiveSelf()) << "nothing is in view at the start";
    EXPECT_TRUE(journal.empty()) << "content waits for its picture";

    kit->Scripted()->Found("Bilbao", {{0, 0, 2}, Quat::AngleAxis(30, {0, 1, 0})});
    runtime->Frame();
    EXPECT_TRUE(target->IsActiveInTree());
    EXPECT_TRUE(target->Find<ImageTarget>()->IsTracked());
    EXPECT_EQ(journal.front(), "content:created");
    // Two metres ahead of a camera that looks along +x from a metre up.
    const Vec3 at = target->WorldPosition();
    EXPECT_NEAR(at.x, 2, 1e-5);
    EXPECT_NEAR(at.y, 1, 1e-5);
    EXPECT_NEAR(at.z, 0, 1e-5);
    // The camera's 90 degrees about the vertical plus the picture's own 30.
    EXPECT_NEAR(target->WorldRotation().ToEuler().y, 120, 1e-3);

    target->localPosition = {5, 5, 5};
    runtime->Frame();
    EXPECT_NEAR(target->WorldPosition().x, 2, 1e-5) << "held on its picture while tracked";

    kit->Scripted()->Lost("Bilbao");
    runtime->Frame();
    EXPECT_FALSE(target->IsActiveSelf());
    EXPECT_FALSE(target->Find<ImageTarget>()->IsTracked());
    EXPECT_EQ(journal.back(), "content:disabled");
}

TEST_F(ImageTrackingTest, UnknownNamesAndBrokenPosesAreDroppedWithOneWarningEach) {
    Load();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Two rounds make six refused reports but only two warnings: one for the unknown name and one
    // that Bilbao's two kinds of broken pose share.
    for (int i = 0; i < 2; ++i) {
        kit->Scripted()->Found("Nowhere", {});
        kit->Scripted()->Found("Bilbao", {{nan, 0, 1}, {}});
        kit->Scripted()->Found("Bilbao", {{0, 0, 1}, {0, inf, 0, 1}});
        runtime->Frame();
    }
    EXPECT_FALSE(target->IsActiveSelf()) << "a pose that is not a number finds nothing";
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "\"Nowhere\" was recognised, but no image target"));

    // A good pose first, so that there is a placement which the broken report below could spoil.
    kit->Scripted()->Found("Bilbao", {{0, 0, 1}, {}});
    runtime->Frame();
    const Vec3 placed = target->WorldPosition();
    kit->Scripted()->Found("Bilbao", {{nan, nan, nan}, {}});
    runtime->Frame();
    EXPECT_EQ(target->WorldPosition(), placed) << "a placed target never jumps to nowhere";
}

TEST_F(ImageTrackingTest, ACameraThatCannotStartIsExplainedAndTheScriptedTrackerServes) {
    // Must be set before Load, because the kit tries the camera while the scene starts. The
    // failure's text ends up inside the warning.
    ImageTracking::cameraTracker = [](std::shared_ptr<const TargetDatabase>) -> engine::Result<std::unique_ptr<Tracker>> {
        return engine::Failure("no camera was found; give a video with --ar-source FILE");
    };
    Load();
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "the camera cannot be used (no camera was found"));
    EXPECT_TRUE(runtime->GetScenes().Active()->FindPath("Notice")->IsActiveSelf());
    ASSERT_NE(kit->Scripted(), nullptr);
    kit->Scripted()->Found("Bilbao", {{0, 0, 1}, {}});
    runtime->Frame();
    EXPECT_TRUE(target->IsActiveSelf());
}

}  // namespace
