#pragma once
// class MyTest : public NetTest {};   // a runtime plus the stand-in, with the config aimed at it
// RunUntil([&] { return done; });
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "net/Config.h"
#include "net/Credentials.h"
#include "tests/support/ContentServerProcess.h"
#include "tests/support/TestRuntime.h"

namespace velunor_test {

class NetTest : public RuntimeTest {
protected:
    static void SetUpTestSuite() { server = std::make_unique<ContentServerProcess>(ContentServerOptions{.faults = true}); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        RuntimeTest::SetUp();
        ASSERT_TRUE(server->IsRunning()) << server->Error();
        net::Config config = net::Config::BuildDefaults();
        config.contentOrigin = server->BaseUrl();
        config.legacyApi = server->LegacyApiUrl();
        config.instagramApiOrigin = server->BaseUrl();
        config.instagramUserId = ContentServerProcess::InstagramUserId();
        config.instagramAccessToken = server->InstagramToken();
        config.serviceUser = server->ServiceUser();
        config.servicePassword = server->ServicePassword();
        config.testLoginPassword = "a test password";
        net::Config::SetCurrent(config);
        BlogAPI::Credentials::_credentials.reset();
        httplib::Client(server->BaseUrl()).Delete("/__faults");
    }

    // Runs frames (sleeping a little between them, so the network moves) until `done` holds.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            runtime->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    static void AddFault(const std::string& json) {
        auto reply = httplib::Client(server->BaseUrl()).Post("/__faults", json, "application/json");
        ASSERT_TRUE(reply && reply->status < 300) << json;
    }

    static inline std::unique_ptr<ContentServerProcess> server;
};

}  // namespace velunor_test
