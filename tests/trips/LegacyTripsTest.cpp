// The catalogue's trips and cruises from the legacy API's trip list, against the stand-in.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "net/Config.h"
#include "tests/support/ContentServerProcess.h"
#include "tests/trips/TripFixture.h"

namespace {

// One server process serves the whole suite, while the runtime is new for each test. SetUp
// therefore has to bring the server back to a known state and point the configuration at it.
class LegacyTripsTest : public TripFixture {
protected:
    static void SetUpTestSuite() { server = std::make_unique<velunor_test::ContentServerProcess>(velunor_test::ContentServerOptions{.faults = true}); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        TripFixture::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a server that did not start.
        ASSERT_TRUE(server->IsRunning()) << server->Error();
        // Faults live in the server process and would outlast the test that added them.
        httplib::Client(server->BaseUrl()).Delete("/__faults");
        UseServer(*server);
    }
    static void UseServer(const velunor_test::ContentServerProcess& s) {
        // Starting from the build defaults means nothing set by an earlier call remains; the
        // legacy address is the one value changed here.
        net::Config config = net::Config::BuildDefaults();
        config.legacyApi = s.LegacyApiUrl();
        net::Config::SetCurrent(config);
    }
    static void AddFault(const std::string& json) {
        // The reply converts to false when no answer came at all, so it is tested before its
        // status is read.
        auto reply = httplib::Client(server->BaseUrl()).Post("/__faults", json, "application/json");
        ASSERT_TRUE(reply && reply->status < 300) << json;
    }
    // Starts the connection and runs frames (letting the network move) until its answer is in.
    void Connect() {
        TripManager* catalogue = TripManager::instance.Get();
        catalogue->StartRoutine(catalogue->ConnectToServer());
        ASSERT_TRUE(catalogue->IsConnecting());
        // The clock moves 1/60 s a frame however little real time passes, so the 1 ms sleep gives
        // the real network a chance to deliver. The limit of 3000 rounds is 50 s on the runtime's
        // clock but may be little more than 3 s of real waiting.
        for (int i = 0; i < 3000 && catalogue->IsConnecting(); ++i) {
            runtime->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(catalogue->IsConnecting()) << "no answer";
    }
    std::vector<std::string> Names(const std::vector<std::shared_ptr<Trip>>& list) {
        std::vector<std::string> out;
        // A null entry is written as "-" so that the list keeps its length and the other names
        // keep their positions.
        for (const auto& t : list) out.push_back(t ? t->assetName : "-");
        return out;
    }
    std::vector<std::string> Rows(const char* group) {
        std::vector<std::string> out;
        // Unlike Names, this drops null entries, so the result holds just the rows that exist, in
        // the order of the menu's list.
        for (const auto& row : At(std::string("OptionsMenu/Scroll/List/") + group)->Find<DropMenu>()->buttons)
            if (row) out.push_back(row->GetName());
        return out;
    }
    bool CoverShown() { return manager->fakeLoading->IsActiveSelf(); }

    static inline std::unique_ptr<velunor_test::ContentServerProcess> server;
};

// Order matters here: the answer has to arrive while the start-up cover is still up, so Connect
// runs straight after LoadMenu, and SettleStartUp comes only once the cover has been checked.
TEST_F(LegacyTripsTest, TheTripListReplacesTheCatalogueAndTheOptionsListButNotBeforeStartUpUncovers) {
    LoadMenu();
    ASSERT_TRUE(CoverShown());
    Connect();
    runtime->RunFor(0.1);
    ASSERT_LT(runtime->GetClock().Time(), 0.9) << "the answer came before start-up would uncover the menu";
    const std::vector<std::string> trips = {"Maldivas", "Santorini", "Patagonia", "Quioto", "Toscana", "BoraBora", "-"};
    EXPECT_EQ(Names(TripManager::instance->trips), trips) << "\"Islandia\" names no shipped trip: an empty slot";
    EXPECT_EQ(Names(TripManager::instance->cruises), (std::vector<std::string>{"CruzeiroFiordes", "CruzeiroMediterraneo"}));
    // The server's own record stays readable at index 6, the same position as the "-" in the
    // expected names, although no trip was matched to it.
    EXPECT_EQ(TripManager::instance->loadedTrips.trips.at(6).title, "Islandia");
    EXPECT_TRUE(log->Contains("Connection Commencing"));
    EXPECT_TRUE(log->Contains("<color=green><b>Connection Done </b></color>"));
    EXPECT_TRUE(log->Contains("<color=green><b>Success</b></color>"));
    EXPECT_TRUE(log->Contains("\"title\":\"Islandia\""));
    EXPECT_TRUE(CoverShown()) << "start-up hides the cover, not an early answer";
    SettleStartUp();
    EXPECT_FALSE(CoverShown());

    // The options list follows: the empty slot is skipped and the trips it no longer has are gone.
    const std::vector<std::string> rows(trips.begin(), trips.end() - 1);
    EXPECT_EQ(Rows("Viagens"), rows);
    EXPECT_EQ(Rows("Cruzeiros"), (std::vector<std::string>{"CruzeiroFiordes", "CruzeiroMediterraneo"}));
    EXPECT_EQ(At("OptionsMenu/Scroll/List/Viagens/Velunor"), nullptr);
    ASSERT_EQ(OpenFromOptions("Quioto"), "");
    EXPECT_EQ(View()->currentTrip->assetName, "Quioto");
}

// A failed request and an answer that does not read leave the shipped catalogue, are logged,
// and still uncover the menu.
TEST_F(LegacyTripsTest, AFailureKeepsTheShippedCatalogueAndStillUncoversTheMenu) {
    // `fault` is the JSON sent to the server, and `logged` is a piece of the error line to look
    // for. For the cut answer that piece stops after the prefix, so the wording of the reason is
    // left open.
    struct Case { const char* fault; const char* logged; };
    const Case cases[] = {
        {R"({"route":"/legacy/trip","status":500})", "<color=red> Fail error: </ color > HTTP/1.1 500"},
        {R"({"route":"/legacy/trip","not_json":true})", "<color=red> Fail error: </ color > the trip list does not read"},
        {R"({"route":"/legacy/trip","cut_after":40})", "<color=red> Fail error: </ color > "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Restart();
        // The cases share one log. Without clearing it, the line left by the status 500 case would
        // satisfy the bare prefix expected in the third case.
        log->Clear();
        AddFault(c.fault);
        LoadMenu();
        SettleStartUp();
        // Start-up has already hidden the cover by now, so without this the final check would pass
        // even if a failed connection did nothing to it.
        manager->fakeLoading->Activate();  // as the cover of a scene change would be
        // Both snapshots are taken just before connecting, so the comparisons below show what the
        // failed answer changed and nothing earlier.
        const std::vector<std::string> shipped = Names(TripManager::instance->trips);
        const std::vector<std::string> rows = Rows("Viagens");
        Connect();
        EXPECT_TRUE(log->Contains(engine::LogLevel::Error, c.logged));
        ASSERT_TRUE(TripManager::instance->LastConnection().has_value());
        EXPECT_FALSE(TripManager::instance->LastConnection()->IsOk());
        EXPECT_EQ(Names(TripManager::instance->trips), shipped);
        EXPECT_EQ(Rows("Viagens"), rows);
        runtime->Frame();
        EXPECT_FALSE(CoverShown());
        // Restart renews the runtime, not the server, so this case's fault has to be removed
        // before the next one is added.
        httplib::Client(server->BaseUrl()).Delete("/__faults");
    }
}

// An empty cruise list gives an empty list, and titles that name nothing give empty slots.
TEST_F(LegacyTripsTest, EmptyListsAndUnknownTitlesKeepTheirLengths) {
    // The server reads an edited copy, leaving the shipped demo content alone. Declared before
    // `other`, the folder is destroyed after it, so the server has stopped when its files go.
    velunor_test::TempFolder demo;
    std::filesystem::copy(VELUNOR_ASSETS_DIR_FOR_TESTS "/demo-content", demo.path(), std::filesystem::copy_options::recursive);
    // The stream is a temporary that closes at the end of this statement, so the new list is fully
    // on disk before the server starts.
    std::ofstream(demo.path() / "legacy-trips.json", std::ios::trunc)
        << R"({"trips":[{"id":1,"title":"Atlantida","description":"","created":""},)"
        << R"({"id":2,"title":"","description":"","created":""}],"cruise":[]})";
    velunor_test::ContentServerProcess other({.extraArgs = {"--demo", demo.path().string()}});
    ASSERT_TRUE(other.IsRunning()) << other.Error();
    // This replaces the address SetUp chose; it must come before Connect.
    UseServer(other);
    LoadMenu();
    SettleStartUp();
    Connect();
    // Two records give two slots: "Atlantida" matches no trip, and neither does the empty title.
    // The options list, which skips empty slots, ends up with no rows.
    EXPECT_EQ(Names(TripManager::instance->trips), (std::vector<std::string>{"-", "-"}));
    EXPECT_TRUE(TripManager::instance->cruises.empty());
    EXPECT_TRUE(Rows("Viagens").empty());
    EXPECT_TRUE(Rows("Cruzeiros").empty());
}

}  // namespace
