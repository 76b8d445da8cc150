/*
 * Runs the login scene with an AccountSystem and checks when it moves on to the next scene, what
 * it stores under "isLogged" and what it writes to the log. Each test chooses the stored flag or
 * the login address first, then loads the scene, because the start check runs on loading. Register
 * and Login answer later, so the tests step frames until a log line or a scene change shows the
 * outcome.
 */
#include <gtest/gtest.h>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "leads/AccountSystem.h"
#include "tests/net/NetTestSupport.h"

using namespace velunor_test;

class AccountSystemTest : public NetTest {
protected:
    // Loads the login scene (build index 0) with an AccountSystem; index 1 is the next scene.
    void LoadLogin(bool debug) {
        // The debug flag is captured by value because the scene builder runs later, when the scene
        // is loaded.
        runtime->GetScenes().AddToBuildList("Login", [debug](engine::Scene& scene) {
            scene.CreateRoot("Account")->Add<AccountSystem>()->debug = debug;
        });
        runtime->GetScenes().AddToBuildList("Next", [](engine::Scene&) {});
        runtime->GetScenes().LoadNow("Login");
        // Gives the start check, and any scene change it asks for, time to happen.
        runtime->RunFrames(3);
    }
    std::string ActiveScene() { return runtime->GetScenes().Active()->GetName(); }
    AccountSystem* Account() { return runtime->GetScenes().FindFirstActive<AccountSystem>(); }
    void UseLoginEmail(const std::string& email) {
        // Changes a copy of the current configuration, so its other values stay as they were.
        net::Config config = net::Config::Current();
        config.testLoginEmail = email;
        net::Config::SetCurrent(config);
    }
};

TEST_F(AccountSystemTest, FirstRunCheck) {
    struct Case { bool debug; bool logged; const char* scene; };
    // Either flag alone is enough to skip the login; with neither, the login scene stays.
    for (const auto& c : {Case{true, false, "Next"}, Case{false, true, "Next"}, Case{false, false, "Login"}}) {
        if (c.logged) runtime->GetSettings().WriteInt("isLogged", 1);
        LoadLogin(c.debug);
        EXPECT_TRUE(log->Contains("accountsystem start"));
        EXPECT_EQ(ActiveScene(), c.scene) << c.debug << c.logged;
        Restart();
        // Keeps the stored login of the second case from letting the third one skip the login
        // scene.
        runtime->GetSettings().Erase("isLogged");
    }
}

TEST_F(AccountSystemTest, RegisterThenLoginRemembersTheLogin) {
    UseLoginEmail("legacy-ok@example.test");
    LoadLogin(false);
    Account()->Register();
    ASSERT_TRUE(RunUntil([&] { return log->Contains("legacy-ok@example.test"); }));
    EXPECT_EQ(ActiveScene(), "Login");
    Account()->Login();
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "Next"; }));
    EXPECT_EQ(runtime->GetSettings().ReadInt("isLogged"), 1);
    // The answer is logged with its session token taken out.
    EXPECT_TRUE(log->Contains("\"token\":\"[redacted]\"")) << "the login answer should be logged, redacted";
    for (const auto& line : log->Lines()) {
        const auto at = line.message.find("\"token\":\"");
        if (at != std::string::npos) {
            // The key with its quotes and colon takes 9 characters, the replacement 10 and the
            // closing quote 1, which makes the 20 compared.
            EXPECT_EQ(line.message.substr(at, 20), "\"token\":\"[redacted]\"");
        }
    }
}

TEST_F(AccountSystemTest, FailedLoginChangesNothing) {
    UseLoginEmail("never-registered@example.test");
    LoadLogin(false);
    // Counted beforehand, so errors logged during loading cannot end the wait.
    const size_t errors = log->Count(engine::LogLevel::Error);
    Account()->Login();
    ASSERT_TRUE(RunUntil([&] { return log->Count(engine::LogLevel::Error) > errors; }));
    // Lets a mistaken scene change show up before the scene is checked.
    runtime->RunFrames(3);
    EXPECT_EQ(ActiveScene(), "Login");
    EXPECT_FALSE(runtime->GetSettings().Contains("isLogged"));
}

TEST_F(AccountSystemTest, ResetSwitchForgetsTheLogin) {
    LoadLogin(false);
    // Written after loading, so the start check has not seen it and the login scene is still
    // there.
    runtime->GetSettings().WriteInt("isLogged", 1);
    AccountSystem* account = Account();
    account->ApplyResetSwitch();
    EXPECT_TRUE(runtime->GetSettings().Contains("isLogged"));
    account->resetLogin = true;
    account->ApplyResetSwitch();
    // The switch turns itself off, so one setting of it clears the login once.
    EXPECT_FALSE(account->resetLogin);
    EXPECT_FALSE(runtime->GetSettings().Contains("isLogged"));
}
