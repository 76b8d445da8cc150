/*
 * Loads, replaces and unloads scenes through the scene manager and checks which objects survive,
 * which scene owns new ones and in what order things happen. A load request only queues work, so
 * the tests call LoadNow or LoadInBackground and then run frames before looking at the active
 * scene. Builders registered in SetUp put a labelled Recorder in each scene, and the shared
 * journal shows the order of teardown and creation. Several tests act from inside a builder or a
 * teardown callback, where the manager is in the middle of a change.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/Runtime.h"
#include "tests/support/Recorder.h"
#include "tests/support/TestRuntime.h"

using engine::Handle;
using engine::Object;
using testing::ElementsAre;
using velunor_test::Recorder;

class SceneTest : public velunor_test::RuntimeTest {
protected:
    // The base SetUp must come first, since the runtime is used right after it. Registration order
    // sets the build index: "First" is 0 and "Second" is 1. Nothing is loaded here, so each test
    // starts with no active scene.
    void SetUp() override {
        RuntimeTest::SetUp();
        auto& scenes = runtime->GetScenes();
        scenes.AddToBuildList("First", [this](engine::Scene& s) { s.CreateRoot("one")->Add<Recorder>(&journal, "1"); });
        scenes.AddToBuildList("Second", [this](engine::Scene& s) { s.CreateRoot("two")->Add<Recorder>(&journal, "2"); });
    }
    std::vector<std::string> journal;
};

TEST_F(SceneTest, LoadAtOnceReplacesAtTheStartOfTheNextFrameAndKeptObjectsSurvive) {
    auto& scenes = runtime->GetScenes();
    ASSERT_TRUE(scenes.LoadNow("First"));
    // A true result means the request was accepted, not that the scene exists yet.
    EXPECT_EQ(scenes.Active(), nullptr);
    runtime->Frame();
    ASSERT_EQ(scenes.Active()->GetName(), "First");
    Object* keeper = scenes.Active()->CreateRoot("keeper");
    keeper->Add<Recorder>(&journal, "k");
    scenes.KeepAcrossLoads(*keeper);
    // A handle can still be asked whether its object was destroyed after the scene is gone, which
    // a plain pointer could not.
    Handle<Object> one = scenes.Active()->FindPath("one");
    journal.clear();

    int heard = 0;
    // Listens on behalf of the keeper, which outlives "First". The comparison adds 1 for "Second"
    // and 0 for another scene.
    scenes.AddLoadedListener(keeper->Id(), [&](engine::Scene& s) { heard += s.GetName() == "Second"; });
    ASSERT_TRUE(scenes.LoadNow(1));
    runtime->Frame();
    EXPECT_EQ(scenes.Active()->GetName(), "Second");
    EXPECT_EQ(scenes.Active()->GetBuildIndex(), 1);
    EXPECT_TRUE(one.IsDestroyed());
    EXPECT_TRUE(keeper->IsActiveInTree());
    EXPECT_EQ(heard, 1);
    // The two are "k" on the kept object and "2" in the new scene; "1" went with "First".
    EXPECT_EQ(scenes.FindAll<Recorder>().size(), 2u) << "the kept object is found across scenes";
    // The old scene is fully torn down before the new one is built. Only the first four entries
    // are compared, because later ones depend on what else the frame records.
    EXPECT_THAT(std::vector<std::string>(journal.begin(), journal.begin() + 4),
                ElementsAre("1:disabled", "1:destroyed", "2:created", "2:enabled"));
}

TEST_F(SceneTest, UnknownNameOrIndexIsLoggedAndChangesNothing) {
    auto& scenes = runtime->GetScenes();
    scenes.LoadNow("First");
    runtime->Frame();
    EXPECT_FALSE(scenes.LoadNow("Nowhere"));
    // Only indexes 0 and 1 are registered. Each of the three refused requests logs one error,
    // which gives the count of 3 below.
    EXPECT_FALSE(scenes.LoadNow(7));
    EXPECT_EQ(scenes.LoadInBackground("Nowhere"), nullptr);
    runtime->Frame();
    EXPECT_EQ(scenes.Active()->GetName(), "First");
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 3u);
    EXPECT_TRUE(log->Contains("'Nowhere'"));
}

TEST_F(SceneTest, BackgroundLoadCompletesAfterAFewFramesAndCanBeAwaited) {
    auto& scenes = runtime->GetScenes();
    scenes.LoadNow("First");
    runtime->Frame();
    struct Host : engine::Component {};
    Object* o = scenes.Active()->CreateRoot("loader");
    scenes.KeepAcrossLoads(*o);
    auto* host = o->Add<Host>();
    auto load = scenes.LoadInBackground("Second", engine::LoadMode::Add);
    ASSERT_NE(load, nullptr);
    bool resumed = false;
    // The coroutine reads its captures through this lambda object, so the lambda is kept in a
    // named local that lives until the routine has resumed. Starting a temporary lambda would
    // leave those captures dangling.
    auto wait = [&]() -> engine::Routine {
        co_await engine::WaitFor(load);
        resumed = true;
    };
    host->StartRoutine(wait());
    runtime->Frame();
    // One frame makes progress but must not finish the load, or the wait would have nothing to
    // wait for.
    EXPECT_FALSE(load->done);
    EXPECT_GT(load->progress, 0.0f);
    runtime->RunFrames(engine::SceneManager::kBackgroundFrames);
    EXPECT_TRUE(load->done);
    EXPECT_TRUE(resumed);
    ASSERT_EQ(scenes.Loaded().size(), 2u) << "added beside the first";
    EXPECT_EQ(scenes.Active()->GetName(), "Second");
}

TEST_F(SceneTest, UnloadNeverHitsAnotherSceneMadeAfterIt) {
    // First asks for its own unload while it is being replaced; the scenes loaded in the same
    // step may sit where First was in memory, and must not be taken for it.
    auto& scenes = runtime->GetScenes();
    scenes.AddToBuildList("Third", [](engine::Scene& s) { s.CreateRoot("three"); });
    scenes.LoadNow("First");
    runtime->Frame();
    // Fires while "First" is being torn down, so the unload request names a scene that is already
    // on its way out.
    scenes.Active()->FindPath("one")->Find<Recorder>()->onDestroyed = [&](Recorder& self) {
        scenes.Unload(self.GetObject().GetScene());
    };
    auto load = scenes.LoadInBackground("Second");
    // Stops one frame short of completion, so that the next frame finishes "Second" and also
    // applies the "Third" request queued below.
    runtime->RunFrames(engine::SceneManager::kBackgroundFrames - 1);
    scenes.LoadNow("Third");  // applied in the same step as the background load
    runtime->Frame();
    ASSERT_TRUE(load->done);
    ASSERT_NE(scenes.Active(), nullptr);
    EXPECT_EQ(scenes.Active()->GetName(), "Third");
    // Gives a late unload request time to act; if it matched by memory address it could take
    // "Third" away here.
    runtime->RunFrames(2);
    ASSERT_EQ(scenes.Loaded().size(), 1u);
    EXPECT_EQ(scenes.Active()->GetName(), "Third");
}

TEST_F(SceneTest, ObjectsMadeWithNoParentDuringAReplacingLoadBelongToTheIncomingScene) {
    auto& scenes = runtime->GetScenes();
    // Returns a template that adds a Recorder with the given label. The label is captured by value
    // because the template runs after this call has returned.
    auto made = [this](const char* label) {
        return [this, label](Object& root) { root.Add<Recorder>(&journal, label); };
    };
    scenes.AddToBuildList("Builds", [this, made](engine::Scene&) { runtime->Instantiate(made("b"), nullptr, "FromBuilder"); });
    scenes.LoadNow("First");
    runtime->Frame();
    auto* one = scenes.Active()->FindPath("one")->Find<Recorder>();
    // This and the next callback run during the replacement, when the outgoing scene is ending.
    // Objects put into that scene would die with it.
    one->onDisabled = [this, made](Recorder&) { runtime->Instantiate(made("d"), nullptr, "FromDisabled"); };
    one->onDestroyed = [this, made](Recorder&) { runtime->Instantiate(made("x"), nullptr, "FromDestroyed"); };
    journal.clear();
    scenes.LoadNow("Builds");
    runtime->Frame();
    engine::Scene* active = scenes.Active();
    ASSERT_EQ(active->GetName(), "Builds");
    EXPECT_EQ(scenes.Kept().RootCount(), 0u) << "nothing is kept across loads unless asked";
    Handle<Object> kept[3];
    int i = 0;
    for (const char* name : {"FromDisabled", "FromDestroyed", "FromBuilder"}) {
        // Finding the object by path in the active scene shows that this scene owns it, not merely
        // that it exists somewhere.
        Object* o = active->FindPath(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(o->IsActiveInTree()) << name;
        kept[i++] = o;
    }
    // The journal also holds the teardown entries of "1", so only the presence of these three is
    // checked, not their order.
    EXPECT_THAT(journal, testing::IsSupersetOf({"d:enabled", "x:enabled", "b:enabled"}));
    scenes.LoadNow("Second");
    runtime->Frame();
    for (auto& h : kept) EXPECT_TRUE(h.IsDestroyed()) << "they end with their scene";
}

TEST_F(SceneTest, AnObjectMadeWhenNoSceneIsLoadedIsRefused) {
    ASSERT_EQ(runtime->GetScenes().Active(), nullptr);
    Object* made = runtime->Instantiate([](Object&) {}, nullptr, "Orphan");
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(runtime->GetScenes().Kept().RootCount(), 0u);
    // The error quotes the requested object name, so the refused call can be traced.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "\"Orphan\""));
}

TEST_F(SceneTest, ABuilderThatAddsToTheBuildListKeepsRunningIntact) {
    // The builder's two captures live inside its build-list entry, so growing the list under
    // it would free what it reads next.
    auto& scenes = runtime->GetScenes();
    const std::string rootName = "made after growing the list";
    scenes.AddToBuildList("Grows", [&scenes, &rootName](engine::Scene& s) {
        // With "First", "Second" and "Grows" already listed, this brings the list to 19 entries,
        // enough to make contiguous storage grow while the builder is running.
        for (int i = 0; i < 16; ++i) scenes.AddToBuildList("Extra " + std::to_string(i), [](engine::Scene&) {});
        // Reads a capture after the growth, which is the access that a moved entry would break.
        s.CreateRoot(rootName);
    });
    scenes.LoadNow("Grows");
    runtime->Frame();
    ASSERT_NE(scenes.Active(), nullptr);
    EXPECT_EQ(scenes.Active()->GetName(), "Grows");
    EXPECT_NE(scenes.Active()->FindPath(rootName), nullptr);
}
