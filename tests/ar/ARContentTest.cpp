/*
 * Checks what AR content does when its picture is found or lost: placing an object that follows
 * the target, or sending a scene, clip or link to the router. The fixture puts a recording router
 * in place, loads a small scene with one target, and reports poses through the scripted tracker. A
 * report takes effect in the frame that Find or Lose runs after it, and the test then reads the
 * router's lists or the objects in the scene. The tour counter is static, so it outlives scenes
 * and has to be reset by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ar/ARContent.h"
#include "ar/ARRouter.h"
#include "ar/ImageTarget.h"
#include "ar/ImageTracking.h"
#include "shell/SceneSave.h"
#include "tests/support/TestRuntime.h"

namespace {

using engine::Quat;
using engine::Vec3;

// The arguments of one RedirectAR call. The strings and the clip are copies, but the object is
// only pointed to and goes away with its scene.
struct Routed {
    std::optional<engine::VideoClip> clip;
    bool popup;
    engine::Object* object;
    std::string scene, download;
};

// Router that writes down what it is asked and acts on nothing, so no scene changes in the middle
// of a test. Each kind of call has its own list, which keeps the order within a kind but not
// between kinds.
class RecordingRouter final : public ARRouter {
public:
    // Set by a test to make the content believe that a video is on.
    bool playing = false;
    std::vector<Routed> redirects;
    std::vector<std::string> plays, direct, links;
    bool PlayingVideo() const override { return playing; }
    void RedirectAR(const std::optional<engine::VideoClip>& clip, bool popup, engine::Object* object,
                    const std::string& scene, const std::string& download) override {
        redirects.push_back({clip, popup, object, scene, download});
    }
    void Play(const std::string& name) override { plays.push_back(name); }
    void PlayDirectVideo(const std::string& name) override { direct.push_back(name); }
    void SetLink(const std::string& link) override { links.push_back(link); }
    void OpenAR() override {}
};

// Equal rotations, whichever sign their quaternions have.
bool SameRotation(Quat a, Quat b) {
    // A quaternion and its negative describe the same turn. For (0,0,0,1) and (0,0,0,-1) the dot
    // product is -1, so s flips the second one and the differences become 0.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float s = dot < 0 ? -1.0f : 1.0f;
    return std::fabs(a.x - s * b.x) < 1e-6f && std::fabs(a.y - s * b.y) < 1e-6f && std::fabs(a.z - s * b.z) < 1e-6f &&
           std::fabs(a.w - s * b.w) < 1e-6f;
}

// Angle of the turn that leads from one rotation to the other, from 0 to 180. A quaternion holds
// half the angle, hence the factor 2: a 90 degree turn gives a dot product of 0.7071, whose arc
// cosine is 45. The absolute value ignores the sign, and the cap at 1 keeps a rounding excess from
// making acos return NaN.
float DegreesBetween(Quat a, Quat b) {
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2 * std::acos(std::min(1.0f, dot)) * 180 / 3.14159265f;
}

// Runs AR content against the recording router. A test calls Load first, because kit and target
// are null until then.
class ARContentTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Installed before a scene is loaded, so content that acts as soon as it is created
        // already reaches the recorder.
        ARRouter::Use(&router);
        RedirectAR_Random::indexVideo = 0;
    }
    void TearDown() override {
        // The router is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture goes away.
        ARRouter::Use(nullptr);
        RuntimeTest::TearDown();
    }
    // The kit and one target "Lisboa"; `dress` adds the content to the target's object.
    void Load(const std::function<void(engine::Object&)>& dress, const std::string& scene = "AR") {
        LoadScene(scene, [dress](engine::Scene& s) {
            s.CreateRoot("ImageTracking")->Add<ImageTracking>();
            engine::Object* target = s.CreateRoot("Lisboa");
            target->Add<ImageTarget>()->targetName = "Lisboa";
            // Runs after the ImageTarget was added, so content put on this object or its children
            // has a target to belong to.
            dress(*target);
        });
        // Both pointers belong to the scene just loaded; a further Load replaces them.
        kit = ImageTracking::instance.Get();
        target = runtime->GetScenes().Active()->FindPath("Lisboa");
    }
    // Reports the picture at a pose relative to the camera and runs one frame so the report is
    // delivered. On a target that is already tracked it only moves it. That one frame also
    // advances motion and countdowns by a step.
    void Find(Vec3 at = {0, 0, 1}, Quat turn = {}) {
        kit->Scripted()->Found("Lisboa", {at, turn});
        runtime->Frame();
    }
    void Lose() {
        kit->Scripted()->Lost("Lisboa");
        runtime->Frame();
    }
    // Searches by component instead of by path, since placed objects stand at the top level and
    // not under the target.
    std::vector<engine::Object*> Placed() {
        std::vector<engine::Object*> out;
        for (AR_Object* o : runtime->GetScenes().FindAll<AR_Object>()) out.push_back(&o->GetObject());
        return out;
    }
    AR_ObjectController* Controller() { return target->Find<AR_ObjectController>(); }
    void LoadPlacing() {
        Load([](engine::Object& t) {
            // The template adds the AR_Object that Placed() looks for; without it a placed copy
            // would not be counted.
            t.Add<AR_ObjectController>()->objectTemplate = [](engine::Object& o) { o.Add<AR_Object>(); };
        });
    }

    RecordingRouter router;
    ImageTracking* kit = nullptr;
    engine::Object* target = nullptr;
};

// Checks single steps of the spring against known results. The first row can be worked by hand: w
// = 2 / 0.03 = 66.67 and x = w / 60 = 1.111, so the decay is 1 / (1 + x + 0.48x² + 0.235x³) =
// 0.3305. The position becomes 1 - (1 + 1.111) * 0.3305 = 0.3024 and the speed 66.67 * 1.111 *
// 0.3305 = 24.48.
TEST(SpringToward, FollowsTheCriticallyDampedStep) {
    struct Case { Vec3 c, t, v; float T, dt; Vec3 r, vAfter; };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {}, 0.03f, 1 / 60.f, {0.302357f, 0, 0}, {24.478694f, 0, 0}},
        {{0, 0, 0}, {1, 2, -3}, {}, 0.3f, 1 / 60.f, {0.005592f, 0.011184f, -0.016776f}, {0.662939f, 1.325877f, -1.988816f}},
        {{5, 5, 5}, {0, 0, 0}, {-2, 1, 0}, 0.5f, 0.1f, {4.55813f, 4.759224f, 4.692192f}, {-6.166881f, -4.960317f, -5.362505f}},
        {{0, 0, 0}, {1, 0, 0}, {100, 0, 0}, 0.03f, 1 / 60.f, {0.853128f, 0, 0}, {20.80689f, 0, 0}},
        // A smoothing time of 0 is taken as 0.0001 s.
        {{0, 0, 0}, {1, 1, 1}, {}, 0, 1 / 60.f, {0.999962f, 0.999962f, 0.999962f}, {0.761263f, 0.761263f, 0.761263f}},
        // Already there, yet moving: it drifts on.
        {{2, 0, 0}, {2, 0, 0}, {1, 0, 0}, 0.2f, 1 / 30.f, {2.023889f, 0, 0}, {0.47777f, 0, 0}},
        // A step that would carry it past the target stops on it, at rest.
        {{0, 0, 0}, {1, 0, 0}, {500, 0, 0}, 0.03f, 1 / 60.f, {1, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {}, 0.03f, 0.5f, {0.996297f, 0, 0}, {0.239686f, 0, 0}},
    };
    for (const Case& c : cases) {
        // SpringToward updates the velocity in place, so it gets a copy and the table stays
        // constant.
        Vec3 v = c.v;
        const Vec3 r = SpringToward(c.c, c.t, v, c.T, c.dt);
        EXPECT_NEAR((r - c.r).Length(), 0, 2e-5) << c.T << " " << c.dt;
        // Speeds in the table reach about 24 while positions stay below 5, so the velocity is
        // allowed ten times the error.
        EXPECT_NEAR((v - c.vAfter).Length(), 0, 2e-4) << c.T << " " << c.dt;
    }
}

TEST_F(ARContentTest, APlacedObjectFollowsItsTargetAndA90DegreeTurnTakes018Seconds) {
    LoadPlacing();
    Find({0, 0, 1});
    ASSERT_EQ(Placed().size(), 1u);
    engine::Object* placed = Placed()[0];
    EXPECT_EQ(placed->GetParent(), nullptr) << "at the top level, not under the target";
    EXPECT_EQ(placed->Find<AR_Object>()->instancer.Get(), target);
    EXPECT_EQ(placed->localPosition, (Vec3{0, 0, 1}));

    const Quat turned = Quat::AngleAxis(90, {0, 1, 0});
    Find({0.2f, 0, 1}, turned);
    // 500 degrees a second: 90 degrees in 0.18 s, that is after 10.8 frames of 1/60 s.
    for (int frame = 1; frame <= 10; ++frame) {
        // The Find above already ran the first step, so frame 1 expects 90 - 8.33 = 81.67 degrees
        // and frame 10 expects 6.67. The loop's last Frame is the eleventh step, which has less
        // than 8.33 degrees left to turn.
        EXPECT_NEAR(DegreesBetween(placed->localRotation, turned), 90 - frame * 500.0f / 60, 0.05f) << frame;
        runtime->Frame();
    }
    EXPECT_TRUE(SameRotation(placed->localRotation, turned)) << "lands exactly when closer than a step";
    EXPECT_NEAR(placed->localPosition.x, 0.2f, 1e-3) << "the position settles within a few smoothing times";
}

TEST_F(ARContentTest, ATargetLostBrieflyKeepsItsObjectAndOneLostLongerGetsANewOneAtItsPose) {
    LoadPlacing();
    Find({0, 0, 1});
    // A handle turns false once its object is destroyed, which the checks below rely on; a plain
    // pointer could not tell.
    const engine::Handle<engine::Object> first = Placed()[0];
    Lose();
    runtime->RunFor(1);
    Find({0, 0, 1});
    // Together with the second spent lost this is well past 2.5 s, so a countdown that was still
    // running would have removed the object by now.
    runtime->RunFor(3);
    ASSERT_EQ(Placed().size(), 1u) << "found again within 2.5 s: the countdown is cancelled";
    EXPECT_EQ(Placed()[0], first.Get());

    Lose();
    // With the frame inside Lose this makes about 2.42 s, just short of the limit; the 0.6 s below
    // carries it to about 3.02 s.
    runtime->RunFor(2.4);
    EXPECT_TRUE(first) << "stays where it was while the countdown runs";
    runtime->RunFor(0.6);
    EXPECT_FALSE(first) << "lost for 3 s";
    EXPECT_TRUE(Placed().empty());

    // A pose unlike the earlier one, so a copy left at the old place, or one still easing towards
    // the new, would fail.
    Find({0.3f, -0.1f, 0.8f}, Quat::AngleAxis(20, {0, 0, 1}));
    ASSERT_EQ(Placed().size(), 1u);
    engine::Object* fresh = Placed()[0];
    EXPECT_EQ(fresh->localPosition, (Vec3{0.3f, -0.1f, 0.8f})) << "a new copy at the target's pose";
    EXPECT_TRUE(SameRotation(fresh->localRotation, Quat::AngleAxis(20, {0, 0, 1})));
}

TEST_F(ARContentTest, AControllerWithoutAnImageTargetSaysSoOnce) {
    // Built without Load, which would give the object an ImageTarget.
    LoadScene("AR", [](engine::Scene& s) {
        engine::Object* o = s.CreateRoot("Loose");
        o->Add<AR_ObjectController>()->objectTemplate = [](engine::Object&) {};
    });
    runtime->RunFrames(5);
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "\"Loose\" places an object but has no image target"));
}

TEST_F(ARContentTest, RedirectARRoutesEachFindUnlessAVideoPlays) {
    Load([](engine::Object& t) {
        auto* r = t.Add<RedirectAR>();
        r->SceneToLoad = "Bilbao";
        r->LinkToPop = "https://calvora.example/bilbao";
        r->videoToDownload = "bilbao.mp4";
    });
    Find();
    ASSERT_EQ(router.redirects.size(), 1u);
    EXPECT_EQ(router.redirects[0].scene, "Bilbao");
    EXPECT_EQ(router.redirects[0].download, "bilbao.mp4");
    // The test never sets this on the component, so it checks the default.
    EXPECT_TRUE(router.redirects[0].popup);
    EXPECT_EQ(router.links, std::vector<std::string>{"https://calvora.example/bilbao"});
    EXPECT_TRUE(log->Contains("TRACK"));

    router.playing = true;
    // Losing the picture first makes the next report a new find and not just a new pose.
    Lose();
    Find();
    EXPECT_EQ(router.redirects.size(), 1u) << "held back while a video plays";
    router.playing = false;
    Lose();
    Find();
    EXPECT_EQ(router.redirects.size(), 2u) << "each find routes again";
}

TEST_F(ARContentTest, RedirectARRandomWalksTheSharedCounter) {
    struct Case {
        std::vector<std::string> scenes;
        bool clip;
        std::vector<std::string> expected;  // "V" for the clip, "" for neither
    };
    // The sequence is the scenes in order, then the clip if there is one, then the start again.
    // With A, B and a clip it has three places, so the fourth find gives A. Without scenes the
    // clip is never offered, yet each find still makes a call, with nothing in it.
    const Case cases[] = {
        {{"A", "B"}, true, {"A", "B", "V", "A", "B", "V", "A"}},
        {{"A", "B"}, false, {"A", "B", "A", "B", "A"}},
        {{}, true, {"", "", ""}},
    };
    int n = 0;
    for (const Case& c : cases) {
        RedirectAR_Random::indexVideo = 0;
        router.redirects.clear();
        Load([&](engine::Object& t) {
            auto* r = t.Add<RedirectAR_Random>();
            r->ScenesToLoad = c.scenes;
            if (c.clip) r->VideoToActivate = engine::VideoClip{.name = "V"};
        }, "AR" + std::to_string(n++));
        router.playing = true;  // not consulted
        for (size_t i = 0; i < c.expected.size(); ++i) {
            Find();
            Lose();
        }
        ASSERT_EQ(router.redirects.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const Routed& r = router.redirects[i];
            // Joins both parts, so a call that carried a clip and a scene together would read "VA"
            // and match no row.
            const std::string got = r.clip ? "V" + r.scene : r.scene;
            EXPECT_EQ(got, c.expected[i]) << "find " << i;
        }
    }
}

TEST_F(ARContentTest, TwoRandomTargetsAdvanceOneSequence) {
    LoadScene("AR", [](engine::Scene& s) {
        s.CreateRoot("ImageTracking")->Add<ImageTracking>();
        for (const char* name : {"Lisboa", "Roteiro"}) {
            engine::Object* t = s.CreateRoot(name);
            t->Add<ImageTarget>()->targetName = name;
            t->Add<RedirectAR_Random>()->ScenesToLoad = {"A", "B", "C"};
        }
    });
    // Both reports are queued before a single frame, so the two targets are found in the same
    // frame, in this order. The counter gives 0 to the first, 1 to the second and stands at 2
    // afterwards.
    ImageTracking::instance->Scripted()->Found("Lisboa", {});
    ImageTracking::instance->Scripted()->Found("Roteiro", {});
    runtime->Frame();
    ASSERT_EQ(router.redirects.size(), 2u);
    EXPECT_EQ(router.redirects[0].scene, "A");
    EXPECT_EQ(router.redirects[1].scene, "B");
    EXPECT_EQ(RedirectAR_Random::indexVideo, 2);
}

TEST_F(ARContentTest, VideoAndSceneContentGoesToTheRouter) {
    Load([](engine::Object& t) {
        auto* site = t.CreateChild("Site")->Add<ARVideoPlay>();
        site->videoName = "farol.mp4";
        site->linkInfo = "https://calvora.example/farol";
        auto* direct = t.CreateChild("Direct")->Add<ARVideoPlay>();
        direct->videoName = "mar.mp4";
        direct->noPopUp = true;
        t.CreateChild("Scene")->Add<ARScene>()->sceneName = "Velas";
    });
    // Cleared first, so the true value checked below can only come from the content that was
    // found.
    SceneSave::Instance()->AR = false;
    Find();
    // Scenes and videos share Play, so their names land in one list; noPopUp sends the other video
    // to PlayDirectVideo instead. That one has no linkInfo and adds no link.
    EXPECT_EQ(router.plays, (std::vector<std::string>{"farol.mp4", "Velas"}));
    EXPECT_EQ(router.direct, std::vector<std::string>{"mar.mp4"});
    EXPECT_EQ(router.links, std::vector<std::string>{"https://calvora.example/farol"});
    EXPECT_TRUE(SceneSave::Instance()->AR);
    Lose();
    Find();
    EXPECT_EQ(router.plays.size(), 3u) << "ARScene acts when created, once; ARVideoPlay at every find";
}

}  // namespace
