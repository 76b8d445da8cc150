/*
 * Drives a runtime frame by frame and checks what happens when user callbacks throw or add further
 * hooks while they run. The first test plants one throw at a time, then reads the captured log for
 * the error and the journal for proof that the rest of the frame still ran. The hook test compares
 * what is heard in two successive frames. Both restart the runtime between cases, so nothing
 * registered by one case can reach the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Runtime.h"
#include "tests/support/Recorder.h"
#include "tests/support/TestRuntime.h"

using engine::LogLevel;
using engine::Object;
using velunor_test::Recorder;

class RuntimeTest : public velunor_test::RuntimeTest {
protected:
    // Recorders are given its address and append entries made of their label and an event, such as
    // "r:late" for label "r".
    std::vector<std::string> journal;
};

TEST_F(RuntimeTest, AThrowFromAnyCallIntoUserCodeIsLoggedWithItsContextAndTheFrameGoesOn) {
    // Not a std::exception, so that only a catch-all stops it.
    struct Case {
        const char* name;
        const char* context;  // what the logged error names
        // Runs after the object has lived through one frame. It either registers something that
        // throws in a later frame or, for the template, sets off the throw itself.
        std::function<void(RuntimeTest&, Object&)> arrange;
    };
    const Case cases[] = {
        {"tween completion", "tween's completion",
         [](RuntimeTest& t, Object& o) { t.runtime->GetTweens().MoveWorld(o, {1, 0, 0}, 0, {.onComplete = [] { throw 7; }}); }},
        {"scene builder", "scene 'Broken'",
         [](RuntimeTest& t, Object&) {
             t.runtime->GetScenes().AddToBuildList("Broken", [](engine::Scene&) { throw 7; });
             // Adding keeps scene "S" loaded. A replacing load would destroy the Recorder whose
             // late updates are counted below.
             t.runtime->GetScenes().LoadNow("Broken", engine::LoadMode::Add);
         }},
        {"scene-loaded listener", "scene-loaded listener",
         [](RuntimeTest& t, Object& o) {
             t.runtime->GetScenes().AddToBuildList("Extra", [](engine::Scene&) {});
             t.runtime->GetScenes().AddLoadedListener(o.Id(), [](engine::Scene&) { throw 7; });
             t.runtime->GetScenes().LoadNow("Extra", engine::LoadMode::Add);
         }},
        {"template", "template",
         [](RuntimeTest& t, Object& o) {
             Object* made = nullptr;
             // The template runs inside this call, so the throw has to be stopped here rather than
             // by the frame. The caller learns of it through the null result.
             EXPECT_NO_THROW(made = t.runtime->Instantiate([](Object&) { throw 7; }, &o));
             EXPECT_EQ(made, nullptr);
         }},
        {"network pump", "network", [](RuntimeTest& t, Object&) { t.runtime->SetNetworkPump([] { throw 7; }); }},
        {"tween hook", "tween hook", [](RuntimeTest& t, Object&) { t.runtime->AddTweenHook([](double) { throw 7; }); }},
        {"frame hook", "frame hook", [](RuntimeTest& t, Object&) { t.runtime->AddFrameHook([] { throw 7; }); }},
        {"draw hook", "draw", [](RuntimeTest& t, Object&) { t.runtime->SetDrawHook([] { throw 7; }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        engine::Scene& s = LoadScene("S");
        Object* o = s.CreateRoot("o");
        o->Add<Recorder>(&journal, "r");
        // This frame gets the Recorder's start-up out of the way. Clearing the journal afterwards
        // keeps its entries out of the count of late updates.
        runtime->Frame();
        // Cleared before arrange and not after it, because the template case logs its error during
        // arrange.
        log->Clear();
        journal.clear();
        c.arrange(*this, *o);
        EXPECT_NO_THROW(runtime->RunFrames(2));
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.context)) << "the error names where it came from";
        EXPECT_TRUE(log->Contains(LogLevel::Error, "not a std::exception"));
        // One late update per frame gives 2. A throw that cut short even one frame before its late
        // updates would leave 1.
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "r:late"), 2) << "late updates still ran in both frames";
    }
}

TEST(RuntimeDeathTest, BrokenInvariantsStopWithAMessageInEveryBuild) {
    // Current() can only fail while no runtime exists, so one left over from another test must
    // stop this one. Each EXPECT_DEATH statement runs in a child process, which lets the second
    // check follow the first.
    ASSERT_FALSE(engine::Runtime::HasCurrent());
    EXPECT_DEATH(engine::Runtime::Current().Frame(), "no runtime running");
    EXPECT_DEATH(engine::Handle<Object>()->GetName(), "never set");
}

TEST_F(RuntimeTest, HooksAddedByAHookRunFromTheNextFrameAndTheRunningOneStaysIntact) {
    // The hooks capture two words, so each lives inside its list entry: adding hooks from a
    // running one must not move it, since it reads its captures again afterwards.
    std::vector<std::string> heard;
    using Add = std::function<void(RuntimeTest&, std::vector<std::string>&)>;
    const std::pair<const char*, Add> cases[] = {
        {"frame hook",
         [](RuntimeTest& t, std::vector<std::string>& heard) {
             t.runtime->AddFrameHook([&t, &heard] {
                 heard.push_back("first");
                 for (int i = 0; i < 8; ++i) t.runtime->AddFrameHook([&heard] { heard.push_back("added"); });
                 heard.push_back("first, after adding");
             });
         }},
        {"tween hook",
         [](RuntimeTest& t, std::vector<std::string>& heard) {
             t.runtime->AddTweenHook([&t, &heard](double) {
                 heard.push_back("first");
                 for (int i = 0; i < 8; ++i) t.runtime->AddTweenHook([&heard](double) { heard.push_back("added"); });
                 heard.push_back("first, after adding");
             });
         }},
    };
    for (const auto& [name, add] : cases) {
        SCOPED_TRACE(name);
        Restart();
        heard.clear();
        add(*this, heard);
        runtime->Frame();
        // None of the eight hooks added during this frame may be heard in it.
        EXPECT_THAT(heard, testing::ElementsAre("first", "first, after adding"));
        heard.clear();
        runtime->Frame();
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), "first");
        // The first hook adds eight more in this frame, and those wait in turn. Only the eight
        // from the frame before are heard, so the count is 8 and not 16.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "added"), 8);
    }
}
