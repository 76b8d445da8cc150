#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/Platform.h"
#include "engine/Resources.h"
#include "tests/support/TestRuntime.h"

namespace {
// Sets an environment variable for one scope.
struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(std::string n, const char* value) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        if (value) setenv(name.c_str(), value, 1);
        else unsetenv(name.c_str());
    }
    ~EnvVar() {
        if (old) setenv(name.c_str(), old->c_str(), 1);
        else unsetenv(name.c_str());
    }
};
}  // namespace

TEST(PlatformTest, DataFolderPrefersTheOptionThenTheVariableThenXdg) {
    EnvVar data("VELUNOR_DATA_DIR", "/tmp/from-env");
    EnvVar xdg("XDG_DATA_HOME", "/tmp/xdg");
    EXPECT_EQ(engine::DataFolder("/tmp/option"), "/tmp/option");
    EXPECT_EQ(engine::DataFolder(), "/tmp/from-env");
    EnvVar noData("VELUNOR_DATA_DIR", nullptr);
    EXPECT_EQ(engine::DataFolder(), "/tmp/xdg/velunor");
}

TEST(PlatformTest, LocalTimeFollowsTheTimeZoneAndRoundTrips) {
    engine::Platform p;
    p.timeZone = "America/Sao_Paulo";
    const auto t = p.FromLocal({2019, 6, 2, 23, 30, 0});
    p.wallClock = [t] { return t; };
    const engine::LocalDateTime local = p.LocalNow();
    EXPECT_EQ(local.day, 2);
    EXPECT_EQ(local.hour, 23);
    p.timeZone = "UTC";
    EXPECT_EQ(p.LocalNow().day, 3);
    EXPECT_EQ(p.LocalNow().hour, 2);
}

TEST(PlatformTest, TheBrowserOpensOnlyWebAddressesAndHeadlessOnlyRecordsThem) {
    engine::Platform p;
    for (const char* good : {"http://calvora.example/viagens/", "HTTPS://calvora.example/?a=1&b=2"})
        EXPECT_TRUE(p.OpenInBrowser(good)) << good;
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "httpfoo", "http:/x", "-http://x",
                            "http://a b", "http://x\n--help", "ftp://x"}) {
        const auto opened = p.OpenInBrowser(bad);
        EXPECT_FALSE(opened) << bad;
        EXPECT_FALSE(opened.Error().empty());
    }
    EXPECT_EQ(p.openedLinks, (std::vector<std::string>{"http://calvora.example/viagens/", "HTTPS://calvora.example/?a=1&b=2"}));
    std::vector<std::string> launched;
    p.browserLauncher = [&](const std::string& url) -> engine::Result<> {
        launched.push_back(url);
        return engine::Failure("no browser here");
    };
    EXPECT_EQ(p.OpenInBrowser("https://x.example/").Error(), "no browser here");
    EXPECT_EQ(launched, std::vector<std::string>{"https://x.example/"});
}

TEST(ResourcesTest, ReadsInsideTheFolderAndRefusesPathsThatClimbOut) {
    velunor_test::TempFolder folder;
    std::filesystem::create_directories(folder.path() / "assets" / "trips");
    std::ofstream(folder.path() / "assets" / "trips" / "a.json") << "{}";
    std::ofstream(folder.path() / "secret.txt") << "no";
    engine::Resources r;
    r.SetAssetsFolder(folder.path() / "assets");
    EXPECT_EQ(r.ReadText("trips/a.json"), "{}");
    EXPECT_EQ(r.List("trips"), std::vector<std::string>{"trips/a.json"});
    for (const char* bad : {"../secret.txt", "trips/../../secret.txt", "/etc/passwd", "", "trips/missing.json"})
        EXPECT_FALSE(r.ReadText(bad)) << bad;
    int built = 0;
    r.RegisterTemplate("SceneSave", [&](engine::Object&) { ++built; });
    ASSERT_NE(r.FindTemplate("SceneSave"), nullptr);
    EXPECT_EQ(r.FindTemplate("scenesave"), nullptr) << "paths are exact";
}
