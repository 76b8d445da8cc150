/*
 * Sends the login, register and forgotten-password requests and remembers a successful login in
 * the settings. Each request runs as a routine through Request, which logs the outcome; only Login
 * passes an action, which stores the flag and loads the next scene. OnStarted reads that flag to
 * go straight on.
 */
#include "leads/AccountSystem.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "net/Config.h"
#include "shell/SettingsKeys.h"
#include "net/Redact.h"

AccountSystem::AccountSystem() : api(net::Config::Current().legacyApi) {}

void AccountSystem::OnStarted() {
    engine::Log::Info("accountsystem start");
    // A missing key reads as 0, which counts as not logged in.
    if (debug || GetRuntime().GetSettings().ReadInt(SettingsKeys::kIsLogged, 0) == 1) LoadNextScene();
}

void AccountSystem::LoadNextScene() { GetRuntime().GetScenes().LoadNow(1); }

void AccountSystem::Login() {
    const net::Config& config = net::Config::Current();
    auto call = net::WebRequest::PostForm(api + "auth/login", {},
                                          {{"email", config.testLoginEmail}, {"password", config.testLoginPassword}});
    // The reply may arrive after this object is gone, so the action tests the handle before using
    // it.
    engine::Handle<AccountSystem> self = this;
    StartRoutine(Request(call, [self] {
        if (!self) return;
        self->GetRuntime().GetSettings().WriteInt(SettingsKeys::kIsLogged, 1);
        self->LoadNextScene();
    }));
}

void AccountSystem::Register() {
    const net::Config& config = net::Config::Current();
    auto call = net::WebRequest::PostForm(api + "auth/register", {},
                                          {{"name", config.testLoginName},
                                           {"email", config.testLoginEmail},
                                           {"password", config.testLoginPassword}});
    StartRoutine(Request(call, {}));
}

void AccountSystem::forgotPassword() {
    auto call = net::WebRequest::PostForm(api + "auth/forgot-password", {},
                                          {{"email", net::Config::Current().testLoginEmail}});
    StartRoutine(Request(call, {}));
}

// Both parameters are taken by value, so the coroutine keeps them alive while it waits.
engine::Routine AccountSystem::Request(std::shared_ptr<net::WebRequest> call, std::function<void()> action) {
    co_await engine::WaitFor(call);
    if (call->Error().empty()) {
        engine::Log::Info(net::RedactSecrets(call->Body()));
        if (action) action();
    } else {
        engine::Log::Error(call->Error());
    }
}

// The switch clears itself, so each setting of it erases the stored login once.
void AccountSystem::ApplyResetSwitch() {
    if (!resetLogin) return;
    resetLogin = false;
    GetRuntime().GetSettings().Erase(SettingsKeys::kIsLogged);
}
