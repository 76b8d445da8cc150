/*
 * Checks the parts that touch the system: the data folder, local time, files under the assets
 * folder, decoded pictures and opening links. Each test replaces the real surroundings with its
 * own, using scoped environment variables, a temporary folder, a fixed clock or a recording
 * opener. Refusals are checked by their result, and for pictures and links also by the warnings in
 * a log capture.
 */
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
    // Empty when the variable was not set before, which the destructor must tell apart from a
    // variable set to an empty string.
    std::optional<std::string> old;
    // A null value removes the variable for the scope.
    EnvVar(std::string n, const char* value) : name(std::move(n)) {
        // The old value is copied before the change, because the pointer from getenv may not
        // survive a setenv.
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
    // A second guard on the same variable. Guards are destroyed in reverse order, so this one puts
    // "/tmp/from-env" back first and the one above then restores the original value.
    EnvVar noData("VELUNOR_DATA_DIR", nullptr);
    // Only the XDG folder gets a subfolder of its own; the option and the variable are used as
    // given.
    EXPECT_EQ(engine::DataFolder(), "/tmp/xdg/velunor");
}

TEST(PlatformTest, LocalTimeFollowsTheTimeZoneAndRoundTrips) {
    engine::Platform p;
    p.timeZone = "America/Sao_Paulo";
    const auto t = p.FromLocal({2019, 6, 2, 23, 30, 0});
    // The clock is frozen at one instant, so only the change of time zone can alter the results
    // below.
    p.wallClock = [t] { return t; };
    const engine::LocalDateTime local = p.LocalNow();
    EXPECT_EQ(local.day, 2);
    EXPECT_EQ(local.hour, 23);
    p.timeZone = "UTC";
    // São Paulo is three hours behind UTC at this date, so 23:30 on day 2 is 02:30 on day 3.
    EXPECT_EQ(p.LocalNow().day, 3);
    EXPECT_EQ(p.LocalNow().hour, 2);
}

TEST(ResourcesTest, ReadsInsideTheFolderAndRefusesPathsThatClimbOut) {
    velunor_test::TempFolder folder;
    std::filesystem::create_directories(folder.path() / "assets" / "trips");
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(folder.path() / "assets" / "trips" / "a.json") << "{}";
    // This file really exists beside the assets folder, so failing to read it below means the path
    // was refused and not that nothing was there.
    std::ofstream(folder.path() / "secret.txt") << "no";
    engine::Resources r;
    r.SetAssetsFolder(folder.path() / "assets");
    EXPECT_EQ(r.ReadText("trips/a.json"), "{}");
    // Listed paths are relative to the assets folder, in the form ReadText accepts.
    EXPECT_EQ(r.List("trips"), std::vector<std::string>{"trips/a.json"});
    for (const char* bad : {"../secret.txt", "trips/../../secret.txt", "/etc/passwd", "", "trips/missing.json"})
        EXPECT_FALSE(r.ReadText(bad)) << bad;
    int built = 0;
    r.RegisterTemplate("SceneSave", [&](engine::Object&) { ++built; });
    ASSERT_NE(r.FindTemplate("SceneSave"), nullptr);
    EXPECT_EQ(r.FindTemplate("scenesave"), nullptr) << "paths are exact";
}

TEST(ResourcesTest, PicturesAreDecodedOnceAndAMissingOneIsLoggedOnce) {
    velunor_test::TempFolder folder;
    std::filesystem::create_directories(folder.path() / "icons");
    // A real picture from the project's assets, so that one load can succeed.
    std::filesystem::copy_file(engine::Resources::FindAssetsFolder() / "icons" / "menu.png", folder.path() / "icons" / "menu.png");
    std::ofstream(folder.path() / "icons" / "broken.png") << "not a picture";
    auto log = engine::Log::Capture();
    engine::Resources r;
    r.SetAssetsFolder(folder.path());
    auto first = r.LoadPicture("icons/menu.png");
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->width, 0);
    EXPECT_EQ(r.LoadPicture(engine::Sprite{"icons/menu.png"}), first) << "the same decoded picture is shared";
    // Each path is asked for twice, which makes six failed loads but may give only three warnings:
    // the failure is remembered as well.
    for (const char* bad : {"icons/broken.png", "icons/missing.png", "../icons/menu.png"}) {
        EXPECT_EQ(r.LoadPicture(bad), nullptr) << bad;
        EXPECT_EQ(r.LoadPicture(bad), nullptr) << bad;
    }
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 3u) << "one warning per bad picture, not per look";
}

TEST(PlatformTest, OnlyWebAddressesReachTheOpener) {
    auto log = engine::Log::Capture();
    engine::Platform p;
    std::vector<std::string> opened;
    // Records instead of launching anything, and reports success, so a false from OpenUrl means
    // that the address was turned down before it got here.
    p.urlOpener = [&](const std::string& url) { opened.push_back(url); return true; };
    struct Case { const char* url; bool opens; };
    const Case cases[] = {
        {"https://calvora.invalid/viagens/santorini", true},
        {"HTTP://calvora.invalid", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://calvora.invalid/\n--help", false},
        {"-https://calvora.invalid", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(p.OpenUrl(c.url), c.opens) << c.url;
    // The scheme is matched without regard to case, but the address is passed on exactly as it was
    // written.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://calvora.invalid/viagens/santorini", "HTTP://calvora.invalid"}));
    EXPECT_EQ(p.OpenedUrls(), opened);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "Only http and https links open"));
}
