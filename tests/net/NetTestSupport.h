#pragma once
// class MyTest : public NetTest {};   // a runtime plus the stand-in, with the config aimed at it
// RunUntil([&] { return done; });
// RunUntilQuiet();   // until no request and no worker job is left
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/Workers.h"
#include "net/Config.h"
#include "net/Credentials.h"
#include "net/WebRequest.h"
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

    // Runs frames until no request is running and no worker job is pending, five frames in a
    // row, so every picture asked for has come and been handed over.
    bool RunUntilQuiet() {
        int quiet = 0;
        return RunUntil([&] {
            const bool idle = net::Network::Get().RunningCount() == 0 && engine::Workers::Get().PendingCount() == 0;
            quiet = idle ? quiet + 1 : 0;
            return quiet >= 5;
        });
    }

    // How many requests the stand-in has logged whose line begins with `request` ("GET /media/"),
    // counted once every answer it gave so far is in its log.
    static int CountRequests(const std::string& request) {
        static int sentinel = 0;
        const std::string mark = "/__logged-" + std::to_string(++sentinel);
        httplib::Client(server->BaseUrl()).Get(mark);
        for (int i = 0; i < 1000 && server->Output().find(mark) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string output = server->Output();
        int count = 0;
        for (size_t line = 0; line < output.size();) {
            const size_t end = output.find('\n', line);
            if (output.compare(line, request.size(), request) == 0) ++count;
            if (end == std::string::npos) break;
            line = end + 1;
        }
        return count;
    }

    static void AddFault(const std::string& json) {
        auto reply = httplib::Client(server->BaseUrl()).Post("/__faults", json, "application/json");
        ASSERT_TRUE(reply && reply->status < 300) << json;
    }

    static inline std::unique_ptr<ContentServerProcess> server;
};

}  // namespace velunor_test
