/*
 * Runs the shell's scene components inside a test runtime and checks what they leave behind. Most
 * tests fill a scene in a builder callback, load it, step frames and then read object activity,
 * the log, the screen or the kept scene. Settings, clock and device model are put in place before
 * the load, so they are there whenever a component reads them. The singleton tests call
 * SceneSave::Instance() between loads, and the dictionary test at the end needs no runtime.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/UsageEvents.h"
#include "shell/MultiKeyDictionary.h"
#include "shell/SceneControl.h"
#include "shell/SceneSave.h"
#include "shell/SceneUtilities.h"
#include "tests/support/TestRuntime.h"

using engine::Handle;
using engine::Object;

class SceneUtilitiesTest : public velunor_test::RuntimeTest {};

TEST_F(SceneUtilitiesTest, SceneControlShowsOnlyTheStoredObjectAndTurnsTheScreen) {
    engine::Settings::Current().WriteText("Obj Name", "Castelo");
    Object *a = nullptr, *b = nullptr, *c = nullptr;
    SceneControl* control = nullptr;
    LoadScene("Objects", [&](engine::Scene& s) {
        a = s.CreateRoot("a");
        b = s.CreateRoot("b");
        c = s.CreateRoot("c");
        a->Deactivate();
        b->Deactivate();  // c stays as authored: active
        control = s.CreateRoot("control")->Add<SceneControl>();
        // objs and objNames pair up by position: the stored "Castelo" is at index 1, so b is the
        // object to show. c starts active and must stay so, which shows that the other objects are
        // not switched off.
        control->objs = {a, b, c};
        control->objNames = {"Farol", "Castelo", "Vinha"};
    });
    runtime->Frame();
    EXPECT_FALSE(a->IsActiveSelf());
    EXPECT_TRUE(b->IsActiveSelf());
    EXPECT_TRUE(c->IsActiveSelf());
    EXPECT_EQ(control->dictionaryObj.size(), 3u);
    EXPECT_TRUE(log->Contains("<b>ORIENTATION</b> <color=yellow><b>LandscapeRight</b></color>"));
    auto& screen = runtime->GetScreen();
    // The log line names LandscapeRight while the request itself reads AutoRotation; both are
    // expected together.
    EXPECT_EQ(screen.RequestedOrientation(), engine::ScreenOrientation::AutoRotation);
    // The display needs kTurnFrames frames to turn, so width and height are compared only after
    // them.
    runtime->RunFrames(engine::Screen::kTurnFrames);
    EXPECT_GT(screen.Width(), screen.Height()) << "portrait is forbidden, so the display turns";

    control->SetEnabled(false);
    // The Portrait line is expected as soon as the component is disabled, before any further
    // frame; the size follows after the turn.
    EXPECT_TRUE(log->Contains("<b>ORIENTATION</b> <color=yellow><b>Portrait</b></color>"));
    runtime->RunFrames(engine::Screen::kTurnFrames);
    EXPECT_LT(screen.Width(), screen.Height());
}

TEST_F(SceneUtilitiesTest, SceneControlWithAnUnknownOrRepeatedNameActivatesNothingElse) {
    engine::Settings::Current().WriteText("Obj Name", "Nenhum");
    Object* a = nullptr;
    SceneControl* control = nullptr;
    LoadScene("Objects", [&](engine::Scene& s) {
        a = s.CreateRoot("a");
        a->Deactivate();
        control = s.CreateRoot("control")->Add<SceneControl>();
        // The same object and name appear twice, which must log an error, and the stored "Nenhum"
        // matches neither entry, so a stays inactive.
        control->objs = {a, a};
        control->objNames = {"Farol", "Farol"};
    });
    EXPECT_FALSE(a->IsActiveSelf());
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "\"Farol\" is given twice"));
}

TEST_F(SceneUtilitiesTest, CheckDateUsesTheLocalDateOfTheDevice) {
    struct Case { int y, m, d, hourUtc; bool shown; };
    // São Paulo is UTC-3 in June 2019: 02:30 UTC on the 3rd is still the 2nd there.
    const Case cases[] = {{2019, 6, 2, 12, false}, {2019, 6, 3, 2, false}, {2019, 6, 3, 4, true}, {2024, 1, 1, 12, true}};
    for (const Case& c : cases) {
        Restart();
        runtime->GetPlatform().timeZone = "America/Sao_Paulo";
        engine::Platform utc;
        utc.timeZone = "UTC";
        // A second platform set to UTC turns the case into an instant, which the device then reads
        // in its own zone. {2019, 6, 3, 2} becomes 02:30 UTC, or 23:30 on the 2nd locally, so the
        // button stays hidden; hour 4 gives 01:30 on the 3rd and shows it.
        const auto when = utc.FromLocal({c.y, c.m, c.d, c.hourUtc, 30, 0});
        runtime->GetPlatform().wallClock = [when] { return when; };
        Object* button = nullptr;
        LoadScene("Menu", [&](engine::Scene& s) {
            button = s.CreateRoot("AR");
            button->Deactivate();
            s.CreateRoot("date")->Add<CheckDate>()->button_AR = button;
        });
        EXPECT_EQ(button->IsActiveSelf(), c.shown) << c.y << "-" << c.m << "-" << c.d << " " << c.hourUtc << ":30Z";
    }
}

TEST_F(SceneUtilitiesTest, FirstSceneLoadsMenuAndDeviceEventObjectsOutliveTheirScene) {
    runtime->GetPlatform().deviceModel = "Pixel 7";
    runtime->GetScenes().AddToBuildList("First", [](engine::Scene& s) { s.CreateRoot("Loader")->Add<ObbExtractor>(); });
    runtime->GetScenes().AddToBuildList("Menu", [](engine::Scene& s) { s.CreateRoot("Analytics")->Add<AnalyticsDevices>(); });
    // Index 0 is "First", the earliest entry in the build list; its ObbExtractor has to bring up
    // "Menu" within the next two frames.
    runtime->GetScenes().LoadNow(0);
    runtime->RunFrames(2);
    ASSERT_EQ(runtime->GetScenes().Active()->GetName(), "Menu");
    // Loading "Menu" again builds a second AnalyticsDevices while the one from the first load is
    // still alive, hence two events and two kept roots.
    runtime->GetScenes().LoadNow("Menu");
    runtime->Frame();
    const auto& events = engine::UsageEvents::Current().Recorded();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "PLATAFORMA_ANDROID_DEVICE_Pixel 7");
    EXPECT_EQ(runtime->GetScenes().FindAll<AnalyticsDevices>().size(), 2u) << "one more per load";
    EXPECT_EQ(runtime->GetScenes().Kept().RootCount(), 2u);
}

TEST_F(SceneUtilitiesTest, SingletonIsMadeOnceKeptAcrossLoadsAndNewcomersAreDestroyed) {
    auto& scenes = runtime->GetScenes();
    scenes.AddToBuildList("Plain", [](engine::Scene&) {});
    // The copy carries AR = false and the first instance is set to true below, so the final AR
    // check tells which of them survived.
    scenes.AddToBuildList("WithCopy", [](engine::Scene& s) { s.CreateRoot("copy")->Add<SceneSave>()->AR = false; });
    scenes.LoadNow("Plain");
    runtime->Frame();

    SceneSave* first = SceneSave::Instance();
    ASSERT_NE(first, nullptr);
    // With no SceneSave in the scene and no template registered, Instance() makes an object named
    // after the type and puts it in the kept scene.
    EXPECT_EQ(first->GetObject().GetName(), "SceneSave");
    EXPECT_EQ(first->GetObject().GetScene(), &scenes.Kept());
    EXPECT_EQ(SceneSave::Instance(), first);
    first->AR = true;
    runtime->Frame();

    scenes.LoadNow("WithCopy");
    // These frames let the newcomer start and be destroyed before the survivors are counted.
    runtime->RunFrames(2);
    const auto all = scenes.FindAll<SceneSave>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], first);
    EXPECT_TRUE(SceneSave::Instance()->AR);
    EXPECT_EQ(scenes.Active()->FindPath("copy"), nullptr);
}

TEST_F(SceneUtilitiesTest, SingletonUsesAShippedTemplateAndReportsTwoLiveCopies) {
    runtime->GetResources().RegisterTemplate("SceneSave", [](Object& root) {
        // The component sits on a child, so Instance() has to look below the template's root to
        // find it.
        root.CreateChild("Holder")->Add<SceneSave>()->AR = true;
    });
    LoadScene("Plain");
    SceneSave* made = SceneSave::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->AR) << "taken from the template";
    EXPECT_EQ(made->GetObject().GetName(), "Holder");
    EXPECT_EQ(made->GetObject().Root()->GetName(), "SceneSave");

    // Two at once before either has started: Instance reports it and goes on.
    engine::Destroy(made->GetObject().Root());
    // The frame lets the destruction finish, so the earlier instance does not count among the two
    // added next.
    runtime->Frame();
    SceneSave* second = runtime->GetScenes().Active()->CreateRoot("second")->Add<SceneSave>();
    runtime->GetScenes().Active()->CreateRoot("third")->Add<SceneSave>();
    // With two live copies the one added first is returned, and the error is logged besides.
    EXPECT_EQ(SceneSave::Instance(), second);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error,
                              "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                              "Reopening the scene might fix it. Requested type: SceneSave"));
}

TEST(MultiKeyDictionaryTest, ReadingByOneKeyAddsAndContainsNeedsBoth) {
    MultiKeyDictionary<std::string, int, std::string> d;
    EXPECT_FALSE(d.ContainsKey("a", 1));
    EXPECT_TRUE(d["a"].empty());
    EXPECT_EQ(d.size(), 1u) << "the read added an empty inner dictionary";
    d["a"][1] = "x";
    EXPECT_TRUE(d.ContainsKey("a", 1));
    // Having the outer key is not enough: "a" holds only the inner key 1, and "b" has no inner
    // dictionary at all.
    EXPECT_FALSE(d.ContainsKey("a", 2));
    EXPECT_FALSE(d.ContainsKey("b", 1));
}
