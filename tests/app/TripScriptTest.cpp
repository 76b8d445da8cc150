// The trip parts driven by a script, as a tester drives the app: the road of one trip from the
// globe, and the developer's line that asks the legacy API for the trip list.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "ContentServerProcess.h"
#include "tests/support/AppProcess.h"
#include "tests/support/TestRuntime.h"

namespace {

using Outcome = velunor_test::AppOutcome;
using velunor_test::RunAppScript;

// Looks through the whole captured output, so a match proves that the text was printed but not
// which script line printed it.
bool Has(const Outcome& o, const std::string& text) { return o.output.find(text) != std::string::npos; }

// Open a trip from the globe, swipe the slideshow, open the best months, go back twice.
TEST(TripScriptTest, ATripFromTheGlobeItsSlideshowItsBestMonthsAndBackTwice) {
    velunor_test::TempFolder folder;
    // Script lines count from 1, and the swipe on the globe, which lacks its distance, is the
    // 19th. Adding or removing a line above it changes the ":19:" expected below.
    const Outcome run = RunAppScript(folder,
                            "wait 2\n"
                            "drag Menu/Canvas/Globe 120 0 6\n"
                            "dump Menu/Canvas/Globe\n"
                            "tap Menu/Canvas/Globe/Pins/Santorini\n"
                            "wait 1\n"
                            "swipe Menu/Canvas/TripView/Slideshow/SwipeArea -300\n"
                            "wait 1\n"
                            "dump Menu/Canvas/TripView/Slideshow\n"
                            "tap Menu/Canvas/Footer/Months\n"
                            "wait 1\n"
                            "dump Menu/Canvas/Month/Months/MAI\n"
                            "dump Menu/Canvas/Month/Months/JAN\n"
                            "back\n"
                            "wait 1\n"
                            "back\n"
                            "wait 1\n"
                            "dump Menu/Canvas/Header\n"
                            "dump Menu/Canvas/TripView\n"
                            "swipe Menu/Canvas/Globe\n"
                            "events\n");
    EXPECT_EQ(run.status, 1) << "the last swipe has no distance";
    EXPECT_TRUE(Has(run, "Globe  [globe resting")) << "right after the drag lifts: " << run.output;
    EXPECT_TRUE(Has(run, "last release=-13")) << run.output;
    EXPECT_TRUE(Has(run, "Slideshow  [slides=2 on show=1]")) << run.output;
    EXPECT_TRUE(Has(run, "Slide1  [sprite=trips/pictures/amalfi-costa.jpg]  [slide 1 at x=540]")) << run.output;
    EXPECT_TRUE(Has(run, "Dot1  [dot on show]")) << run.output;
    EXPECT_TRUE(Has(run, "Text  [text=\"MAI\"]  [good month]")) << run.output;
    // The opening bracket matters: "[month]" cannot be found inside "[good month]", so this check
    // tells a plain month from a good one.
    EXPECT_TRUE(Has(run, "Text  [text=\"JAN\"]  [month]")) << run.output;
    // The first back leaves the months and the second leaves the trip; the dumps behind these two
    // checks come after both.
    EXPECT_TRUE(Has(run, "MenuButton  [sprite=icons/menu.png]")) << "back on the globe: " << run.output;
    EXPECT_TRUE(Has(run, "TripView  [inactive]")) << run.output;
    EXPECT_TRUE(Has(run, ":19: swipe needs an object path and a horizontal distance in pixels")) << run.output;
    EXPECT_TRUE(Has(run, "Trip_") == false) << "the globe sends no usage event";
}

TEST(TripScriptTest, TheDeveloperLineConnectsTheCatalogueToTheLegacyApi) {
    // Has to outlive both runs below. Faults are switched on because the second run needs a route
    // that answers with an error.
    velunor_test::ContentServerProcess server({.faults = true});
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    // Asked from the running server, so it must come after the check above; the app receives it as
    // an environment setting.
    const std::string env = "VELUNOR_LEGACY_API=" + server.LegacyApiUrl();
    const std::string script =
        "wait 0.2\n"
        "dev connect-trips\n"
        "dump Menu/Canvas/OptionsMenu/Scroll/List/Viagens\n";
    velunor_test::TempFolder folder;
    const Outcome run = RunAppScript(folder, script, env);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run, "trip 1 Maldivas\n")) << run.output;
    // An entry of the API whose name matches no shipped trip is still listed, with a note where
    // the name would be.
    EXPECT_TRUE(Has(run, "trip 7 (no shipped trip \"Islandia\")\n")) << run.output;
    EXPECT_TRUE(Has(run, "cruise 102 CruzeiroMediterraneo\n")) << run.output;
    EXPECT_FALSE(Has(run, "    Velunor")) << "the options list follows the new list: " << run.output;

    // Set only after the first run, so that run gets its lists while the next one meets a 503 on
    // the trip route.
    httplib::Client(server.BaseUrl()).Post("/__faults", R"({"route":"/legacy/trip","status":503})", "application/json");
    // A new folder keeps anything the first run stored out of the second.
    velunor_test::TempFolder again;
    const Outcome failed = RunAppScript(again, script, env);
    EXPECT_EQ(failed.status, 1);
    // The failing command is the script's second line, hence ":2:", and the message passes on the
    // HTTP status line.
    EXPECT_TRUE(Has(failed, ":2: dev connect-trips failed: HTTP/1.1 503")) << failed.output;
}

}  // namespace
