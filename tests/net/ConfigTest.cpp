/*
 * Checks how net::Config::Load layers its values: built-in defaults, then config.json from the
 * given folder, then environment variables. A scoped helper sets or clears each variable and puts
 * the old state back, so the machine's own environment does not leak into the results. The one
 * test keeps a single folder throughout, and its last part overwrites the good config.json with a
 * broken one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/Log.h"
#include "net/Config.h"
#include "tests/support/TestRuntime.h"

using velunor_test::TempFolder;

// Environment variables set for one test and restored after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may not stay
        // valid after it. had_ tells a variable that was set but empty from one that was not set.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(Config, FileThenEnvironmentReplaceTheDefaults) {
    TempFolder folder;
    ScopedEnv noConfig("VELUNOR_CONFIG", nullptr), noPassword("VELUNOR_SERVICE_PASSWORD", nullptr);
    ScopedEnv noToken("VELUNOR_INSTAGRAM_TOKEN", nullptr), noUser("VELUNOR_SERVICE_USER", nullptr);
    std::ofstream(folder.path() / "service-password") << "from-file\n";
    std::ofstream(folder.path() / "config.json")
        << R"({"contentOrigin":"http://file.test","serviceUser":"file-user","servicePasswordFile":"service-password",
              "legacyApi":5})";
    auto capture = engine::Log::Capture();
    {
        ScopedEnv origin("VELUNOR_CONTENT_ORIGIN", "http://env.test");
        const net::Config config = net::Config::Load(folder.path());
        EXPECT_EQ(config.contentOrigin, "http://env.test");
        EXPECT_EQ(config.serviceUser, "file-user");
        EXPECT_EQ(config.servicePassword, "from-file");
        // The number 5 is refused for a text key with a warning and the default stays, while the
        // other keys of the same file still apply.
        EXPECT_EQ(config.legacyApi, net::Config::BuildDefaults().legacyApi);
        EXPECT_TRUE(capture->Contains(engine::LogLevel::Warning, "\"legacyApi\" must be a text"));
    }
    {
        ScopedEnv password("VELUNOR_SERVICE_PASSWORD", "from-env");
        EXPECT_EQ(net::Config::Load(folder.path()).servicePassword, "from-env");
    }
    // Secrets have no built-in value.
    EXPECT_TRUE(net::Config::BuildDefaults().servicePassword.empty());
    EXPECT_TRUE(net::Config::BuildDefaults().instagramAccessToken.empty());

    std::ofstream(folder.path() / "config.json") << "{broken";
    const net::Config broken = net::Config::Load(folder.path());
    EXPECT_EQ(broken.contentOrigin, net::Config::BuildDefaults().contentOrigin);
    EXPECT_TRUE(capture->Contains(engine::LogLevel::Warning, "is not a JSON object"));
}
