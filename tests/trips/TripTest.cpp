/*
 * Checks how trip records become assets that can be looked up by name, and how the trip manager
 * becomes reachable. LoadTripAssets fills an engine::Resources from JSON files and returns how
 * many trips it read; the tests then find those trips by asset name and read the captured log for
 * warnings. One test uses the runtime's own resources with the shipped catalogue, another a
 * separate set over a temporary folder. The manager test needs a loaded scene instead.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Runtime.h"
#include "tests/support/TestRuntime.h"
#include "trips/Trip.h"
#include "trips/TripManager.h"

class TripTest : public velunor_test::RuntimeTest {};

TEST_F(TripTest, ANewTripHasTwelveFalseMonths) {
    Trip t;
    EXPECT_EQ(t.months.size(), 12u);
    for (bool m : t.months) EXPECT_FALSE(m);
}

TEST_F(TripTest, ShippedCatalogueLoadsWithItsSpecialTrips) {
    engine::Resources& r = runtime->GetResources();
    // A lower bound lets the catalogue grow without breaking the test.
    EXPECT_GE(LoadTripAssets(r), 8);
    // The lookup is by exact name: "Claridge´s" is spelled with an acute accent, not an
    // apostrophe.
    for (const char* name : {"Velunor", "Claridge´s", "The Connaught", "Maldivas"}) {
        auto trip = r.FindAsset<Trip>(name);
        ASSERT_NE(trip, nullptr) << name;
        EXPECT_EQ(trip->assetName, name);
        EXPECT_FALSE(trip->Destination.empty()) << name;
        for (const engine::Sprite& image : trip->images) EXPECT_TRUE(r.Resolve(image.path)) << image.path;
    }
    EXPECT_EQ(r.FindAsset<Trip>("Maldivas")->videoName, "maldivas_love.mp4");
    EXPECT_EQ(r.FindAsset<Trip>("Velunor")->linkInfo, "velunor");
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 0u);
}

TEST_F(TripTest, UnreadableRecordsAreSkippedWithTheirFileNamed) {
    velunor_test::TempFolder assets;
    std::filesystem::create_directories(assets.path() / "trips");
    auto write = [&](const char* name, const char* body) { std::ofstream(assets.path() / "trips" / name) << body; };
    write("good.json", R"({"assetName":"Lisboa","Destination":"Lisboa","months":[true,false,false,false,false,false,false,false,false,false,false,true],"Date":2.5})");
    write("broken.json", "{not json");
    write("months.json", R"({"assetName":"X","months":[true,true,true,true,true,true,true,true,true,true,true,true,true]})");
    write("short.json", R"({"assetName":"Curta","months":[true,false,true]})");
    write("type.json", R"({"assetName":"Y","Date":"ontem"})");
    write("noname.json", R"({"Destination":"Z"})");
    // A separate set of resources keeps the shipped trips out of the count. Of the six files
    // written, good.json and short.json are read, which gives 2; the other four are skipped.
    engine::Resources r;
    r.SetAssetsFolder(assets.path());
    EXPECT_EQ(LoadTripAssets(r), 2);
    auto lisboa = r.FindAsset<Trip>("Lisboa");
    ASSERT_NE(lisboa, nullptr);
    // The first and last of the twelve months are the marked ones, so a list shifted by one place
    // would fail here.
    EXPECT_TRUE(lisboa->months[0]);
    EXPECT_TRUE(lisboa->months[11]);
    EXPECT_DOUBLE_EQ(lisboa->Date, 2.5);
    EXPECT_TRUE(lisboa->images.empty());
    for (const char* file : {"broken.json", "months.json", "type.json", "noname.json"})
        EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, file)) << file;
    EXPECT_EQ(r.FindAsset<Trip>("X"), nullptr) << "thirteen months do not read";
    // A shorter list keeps the trip: the months it does not mark are ordinary, with a warning.
    auto shorter = r.FindAsset<Trip>("Curta");
    ASSERT_NE(shorter, nullptr);
    EXPECT_TRUE(shorter->months[0] && !shorter->months[1] && shorter->months[2]);
    for (size_t i = 3; i < 12; ++i) EXPECT_FALSE(shorter->months[i]) << i;
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "short.json marks 3 of the 12 months"));
}

TEST_F(TripTest, ManagerIsReachableOnceCreatedAndLogsItsStart) {
    // LoadScene runs a frame after loading, so the manager has had its start by the time the log
    // is read.
    engine::Scene& s = LoadScene("Menu", [](engine::Scene& s) { s.CreateRoot("Trips")->Add<TripManager>(); });
    ASSERT_TRUE(TripManager::instance);
    EXPECT_EQ(&TripManager::instance->GetObject(), s.FindPath("Trips"));
    EXPECT_TRUE(log->Contains("TripManager start"));
    EXPECT_TRUE(TripManager::instance->tripsToAlert.empty());
}
