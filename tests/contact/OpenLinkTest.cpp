// A trip's link and its sharing, from the trip view's buttons and the site pop-up, by touch.
#include <gtest/gtest.h>

#include "contact/OpenLink.h"
#include "engine/ShareSheet.h"
#include "engine/ui/Text.h"
#include "media/VideoOrScene.h"
#include "tests/trips/TripFixture.h"

namespace {

class OpenLinkTest : public TripFixture {
protected:
    void SetUp() override {
        TripFixture::SetUp();
        LoadMenu();
        SettleStartUp();
    }
    const std::vector<std::string>& Opened() { return runtime->GetPlatform().OpenedUrls(); }
};

// The marker turns the view into the special trip in place: same menu, same footer, and the
// info button hidden for good.
TEST_F(OpenLinkTest, TheMarkerTurnsTheViewIntoTheSpecialTrip) {
    auto marked = MakeTrip("Marcada", 3);
    marked->linkInfo = "velunor";
    UseTrips({marked, TripNamed("Maldivas")});
    ASSERT_EQ(OpenFromOptions("Marcada"), "");
    ASSERT_EQ(SlideObjects(), 3u);
    ASSERT_EQ(Tap("TripView/Info"), "");
    const auto special = TripNamed("Velunor");
    EXPECT_EQ(View()->currentTrip, special);
    EXPECT_EQ(View()->title->text, "Velunor");
    EXPECT_TRUE(Shown("TripView/VelunorHint"));
    EXPECT_FALSE(Shown("TripView/Share"));
    EXPECT_FALSE(Shown("TripView/Info"));
    EXPECT_EQ(manager->VideoOrScene->videoName, "mapa.mp4");
    EXPECT_EQ(manager->currentMenu, MenuTypes::TripView);
    EXPECT_TRUE(Shown("Footer"));
    EXPECT_TRUE(Opened().empty());
    runtime->Frame();
    EXPECT_EQ(SlideObjects(), special->images.size()) << "the marked trip's slides are replaced, not left behind";
    Back();
    Settle();
    ASSERT_EQ(OpenFromOptions("Maldivas"), "");
    EXPECT_FALSE(Shown("TripView/Info")) << "nothing shows the info button again";
}

// A link tapped on the site pop-up closes the pop-up and opens the browser in the same tap.
TEST_F(OpenLinkTest, ALinkDuringThePopUpClosesItAndOpensTheBrowserAtOnce) {
    ASSERT_EQ(OpenFromOptions("Maldivas"), "");
    VideoOrScene* router = manager->VideoOrScene.Get();
    manager->fadeUrl->Activate();  // the router's site pop-up, as a video shows it
    router->popUpInfoSite->Activate();
    router->playingVideo = true;
    Settle();
    ASSERT_EQ(Tap("MediaRouter/PopUpInfoSite"), "");
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://calvora.example/viagens/maldivas"}));
    EXPECT_TRUE(log->Contains("https://calvora.example/viagens/maldivas"));
    EXPECT_TRUE(Shown("FadeUrl")) << "the pop-up closes over the following frames";
    Settle();
    EXPECT_FALSE(Shown("FadeUrl"));
    EXPECT_FALSE(Shown("MediaRouter/PopUpInfoSite"));
    EXPECT_FALSE(router->playingVideo);
}

// Only web addresses reach the browser; any other text shows the notice, with a warning.
TEST_F(OpenLinkTest, OnlyHttpAndHttpsAddressesReachTheBrowser) {
    struct Case { const char* link; bool opens; bool warns; };
    const Case cases[] = {
        {"", false, false},
        {"file:///etc/passwd", false, true},
        {"javascript:alert(1)", false, true},
        {"/home/calvora/viagem.html", false, true},
        {"mailto:viagens@calvora.example", false, true},
        {"https://calvora.example/a\nb", false, true},
        {"HTTPS://calvora.example/viagens", true, false},
        {"http://calvora.example/roteiro?dia=2", true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string name = "Link" + std::to_string(n++);
        auto trip = MakeTrip(name, 1);
        trip->linkInfo = c.link;
        UseTrips({trip});
        ASSERT_EQ(OpenFromOptions(name), "");
        const size_t opened = Opened().size(), warnings = log->Count(engine::LogLevel::Warning);
        ASSERT_EQ(Tap("TripView/Info"), "");
        EXPECT_EQ(Opened().size(), opened + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(Opened().back(), c.link);
        }
        EXPECT_EQ(Shown("PopUp/FakePopUp"), !c.opens);
        EXPECT_EQ(log->Count(engine::LogLevel::Warning) > warnings, c.warns);
        if (!c.opens) {
            ASSERT_EQ(Tap("PopUp/FakePopUp"), "");
        }
        Back();
        Settle();
    }
}

TEST_F(OpenLinkTest, TheShareSheetOffersTheLinkOfTheTripLastOpened) {
    engine::ShareSheet* sheet = manager->shareSheet.Get();
    ASSERT_EQ(OpenFromOptions("Santorini"), "");
    ASSERT_EQ(Tap("TripView/Share"), "");
    EXPECT_EQ(sheet->Shared(), (std::vector<std::string>{"https://calvora.example/viagens/santorini"}));
    Back();
    Settle();
    EXPECT_EQ(sheet->text, "https://calvora.example/viagens/santorini") << "the view closed, the text stays";
    ASSERT_EQ(Tap("Header/MenuButton"), "");  // back to the globe
    Settle();
    ASSERT_EQ(Tap("Globe/Pins/Quioto"), "");
    Settle();
    EXPECT_EQ(sheet->text, "https://calvora.example/viagens/quioto");
    Back();
    Settle();
    EXPECT_EQ(sheet->text, "https://calvora.example/viagens/quioto");
}

// The map button shows the special trip a tenth of a second later, leaving the media as it was.
TEST_F(OpenLinkTest, TheMapButtonShowsTheSpecialTripAfterATenthOfASecond) {
    ASSERT_EQ(OpenFromOptions("Maldivas"), "");
    ASSERT_EQ(Tap("TripView/Map"), "");
    EXPECT_EQ(View()->currentTrip, TripNamed("Velunor"));
    EXPECT_FALSE(Shown("TripView/VelunorHint")) << "the view is rebuilt 0.1 s later";
    runtime->RunFor(0.1);
    EXPECT_TRUE(Shown("TripView/VelunorHint"));
    EXPECT_EQ(View()->title->text, "Velunor");
    EXPECT_EQ(manager->VideoOrScene->videoName, "maldivas_love.mp4");
}

// A hotel hides the media button; the special trip shown in its place brings it back.
TEST_F(OpenLinkTest, TheSpecialTripShownOverAHotelHasItsMediaButton) {
    ASSERT_EQ(OpenFromOptions("Claridge\u00B4s"), "");
    ASSERT_FALSE(Shown("TripView/MediaButton"));
    ASSERT_EQ(Tap("TripView/Map"), "");
    runtime->RunFor(0.1);
    ASSERT_TRUE(Shown("TripView/VelunorHint"));
    EXPECT_TRUE(Shown("TripView/MediaButton"));
}

}  // namespace
