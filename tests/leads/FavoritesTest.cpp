// Favourites against the stand-in: the heart, the list panel, what is written and when, a
// trip waiting for registration, a site without the e-mail filter, and the authored ids.
#include "tests/leads/LeadsFixture.h"

#include <unistd.h>

#include <algorithm>

#include "engine/UsageEvents.h"
#include "trips/TripMenu.h"

using namespace velunor_test;

namespace {

class FavoritesTest : public LeadsTest {
public:
    std::string NewEmail(const std::string& name) {
        static int n = 0;
        return name + "-fav-" + std::to_string(++n) + "-" + std::to_string(::getpid()) + "@exemplo.com.br";
    }
    // The favourites panel's items, by name, in order.
    std::vector<std::string> Items() {
        std::vector<std::string> names;
        // Reads the list object whether or not the panel is showing, which lets a test check that
        // closing emptied it. The menu must be loaded first.
        engine::Object* list = At("Canvas/Favorites/Scroll/List");
        for (size_t i = 0; i < list->ChildCount(); ++i) names.push_back(list->Child(i)->GetName());
        return names;
    }
    // The header button also serves as the way back, so it is tapped only from the main view. The
    // waits matter because taps go through hit testing and a sliding button is not yet where it
    // will be touched.
    void OpenFavorites() {
        if (manager->currentMenu == MenuTypes::Main) Tap("Canvas/Header/MenuButton");
        Settle();
        Tap("Canvas/OptionsMenu/Buttons/Favorites");
        Settle();
    }
    // Goes back one step per call. After opening a trip from the favourites panel, a test calls it
    // twice before expecting the panel to be closed.
    void Back() {
        Tap("Canvas/Header/MenuButton");
        Settle();
    }
    // Searches everything recorded so far, so it tells that an event was sent, not when or how
    // often. The trip's name at the end of the event name is what ties it to one heart.
    bool Sent(const std::string& event) {
        const auto& events = engine::UsageEvents::Current().Recorded();
        return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.name == event; });
    }
    // The lead and the stored user must both exist before LoadMenu, which waits for the first load
    // of favourites. Clearing the journal last hides the creation and that load from the checks.
    void ReadyWithLead(const std::string& email, const std::string& viagens) {
        CreateLead("Ana", email, viagens);
        StoreUser("Ana", email);
        LoadMenu();
        ClearJournal();
    }
};

}  // namespace

TEST_F(FavoritesTest, TheWholeListIsWrittenInItsOrder) {
    const std::string email = NewEmail("ordem");
    ReadyWithLead(email, "");
    EXPECT_TRUE(favorites->FavoritesIDs.empty());
    // No frame runs between the three calls, so they must share one write whose text is built only
    // when the request leaves.
    for (const int32_t id : {12, 7, 30}) favorites->AddFavorite(id);
    AwaitNetwork();
    EXPECT_EQ(Writes(), std::vector<std::string>{"12,7,30"}) << "one write, carrying the list as it was when it went";
    EXPECT_EQ(ServerTrips(email), (std::vector<int64_t>{30, 7, 12})) << "kept in the order of the terms' names";
    EXPECT_TRUE(log->Contains("Favorite saved"));
}

// Each write replaces the whole list on the lead. Dropping an id the app cannot show would
// therefore erase it from the server at the next toggle, so it has to stay in memory.
TEST_F(FavoritesTest, AnIdNoAuthoredTripHasIsKeptThroughWritesButNeverShown) {
    const std::string email = NewEmail("desconhecida");
    ReadyWithLead(email, "30,12");  // 30 (Islândia) is a term, but no authored trip
    ASSERT_EQ(favorites->FavoritesIDs, (std::vector<int32_t>{30, 12}));

    OpenFavorites();
    EXPECT_EQ(Items(), std::vector<std::string>{"Toscana"});
    EXPECT_EQ(At("Canvas/Favorites/Scroll/List/Toscana")->Find<engine::Image>()->sprite, TripNamed("Toscana")->images[0]);
    engine::Object* caption = At("Canvas/Favorites/Scroll/List/Toscana/Caption/Text");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Find<engine::Text>()->text, "Toscana") << "the picture has no text: the caption names the trip";
    Tap("Canvas/Favorites/Scroll/List/Toscana");
    Settle();
    EXPECT_EQ(manager->tripMenu->currentTrip, TripNamed("Toscana"));
    EXPECT_TRUE(Heart());
    Back();
    Back();
    EXPECT_TRUE(Items().empty()) << "cleared when the panel closes";

    OpenTrip("Quioto");
    EXPECT_FALSE(Heart());
    // Turning the heart on appends 7 to the loaded {30, 12}, and the unknown 30 goes out with it.
    Tap("Canvas/Footer/Heart");
    AwaitNetwork();
    EXPECT_EQ(Writes(), std::vector<std::string>{"30,12,7"});
    EXPECT_TRUE(Sent("Add_Trip_FavoriteQuioto"));
    Back();
    Back();
    OpenFavorites();
    // The panel follows the order of FavoritesIDs: 30 is skipped, then come 12 and 7. Sorting by
    // name would have put Quioto first.
    EXPECT_EQ(Items(), (std::vector<std::string>{"Toscana", "Quioto"})) << "rebuilt from the list on every opening";
}

// Not registered: the heart keeps the trip in "ToFavorite" and opens the registration. The
// e-mail already has a lead holding the trip, so the load appends it and the waiting trip
// appends it again; turning the heart off removes one of the two.
TEST_F(FavoritesTest, AWaitingTripJoinsTheLoadedListAndTurningTheHeartOffRemovesOneOccurrence) {
    const std::string email = NewEmail("dupla");
    CreateLead("Ana", email, "12");
    // No user is stored before this load, so the heart starts off although the lead already holds
    // 12.
    LoadMenu();
    ClearJournal();
    OpenTrip("Toscana");
    EXPECT_FALSE(Heart());
    Tap("Canvas/Footer/Heart");
    Settle();
    EXPECT_EQ(engine::Settings::Current().ReadInt(SettingsKeys::kToFavorite), 12);
    EXPECT_TRUE(Shown("Canvas/Newsletter"));
    EXPECT_TRUE(Heart()) << "the heart stays on";
    // Until registration the setting is the only record of the tap: nothing is sent and no add
    // event is recorded.
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(Sent("Add_Trip_FavoriteToscana"));

    Register("Ana", email);
    AwaitNetwork();
    // The load gives {12} and the waiting trip is appended without a check for duplicates. The
    // list is not a set, and code that removes or counts ids has to allow for that.
    EXPECT_EQ(favorites->FavoritesIDs, (std::vector<int32_t>{12, 12}));
    EXPECT_EQ(Writes(), std::vector<std::string>{"12,12"});
    EXPECT_FALSE(engine::Settings::Current().Contains(SettingsKeys::kToFavorite));
    Settle();

    ClearJournal();
    Tap("Canvas/Footer/Heart");
    AwaitNetwork();
    EXPECT_FALSE(Heart());
    EXPECT_EQ(favorites->FavoritesIDs, (std::vector<int32_t>{12}));
    EXPECT_EQ(Writes(), std::vector<std::string>{"12"});
    EXPECT_TRUE(Sent("Remove_Trip_FavoriteToscana"));
    Back();
    // Opening the trip sets the heart from the list. If that counted as a tap, it would add 12
    // again and cause a second write.
    OpenTrip("Toscana");
    EXPECT_TRUE(Heart()) << "the other occurrence is still there";
    AwaitNetwork();
    EXPECT_EQ(Writes(), std::vector<std::string>{"12"}) << "showing the heart raises no change";
}

TEST_F(FavoritesTest, TwoQuickTogglesEndWithTheServerHoldingTheFinalList) {
    const std::string email = NewEmail("rapida");
    ReadyWithLead(email, "");
    OpenTrip("Toscana");
    // The first write arrives late: sent in parallel, the second would land first and the
    // first would then put 12 back.
    AddFault(R"({"route":"/wp-json/wp/v2/leeds/","method":"POST","delay_ms":1500,"times":1})");
    Tap("Canvas/Footer/Heart");
    ASSERT_TRUE(RunUntil([&] { return Writes().size() == 1; }));
    Tap("Canvas/Footer/Heart");
    EXPECT_TRUE(favorites->IsSaving());
    AwaitNetwork();
    EXPECT_FALSE(favorites->IsSaving());
    EXPECT_TRUE(favorites->FavoritesIDs.empty());
    // The empty text is a real write: it clears the list on the lead. The fault applies once, so
    // this second write is not delayed.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"12", ""})) << "one at a time, the last with the list as it is";
    EXPECT_TRUE(ServerTrips(email).empty());
}

// A write that fails while the heart goes off and on again: the list ends as the failed
// write sent it, and the server, still holding the older list, must get it once more.
TEST_F(FavoritesTest, AFailedWriteIsFollowedByAnotherWhenTheListWasTouchedMeanwhile) {
    const std::string email = NewEmail("falhou");
    ReadyWithLead(email, "");
    OpenTrip("Toscana");
    AddFault(R"({"route":"/wp-json/wp/v2/leeds/","method":"POST","status":500,"delay_ms":1000,"times":1})");
    Tap("Canvas/Footer/Heart");
    ASSERT_TRUE(RunUntil([&] { return Writes().size() == 1; }));
    // Off and on again brings the list back to {12}, the same as the text in flight. Comparing the
    // two lists would find nothing left to send, so the change itself has to be remembered.
    Tap("Canvas/Footer/Heart");
    Tap("Canvas/Footer/Heart");
    AwaitNetwork();
    EXPECT_EQ(favorites->FavoritesIDs, std::vector<int32_t>{12});
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "HTTP/1.1 500"));
    EXPECT_EQ(Writes(), (std::vector<std::string>{"12", "12"}));
    EXPECT_EQ(ServerTrips(email), std::vector<int64_t>{12});
}

TEST_F(FavoritesTest, TogglesThatWriteNothing) {
    const std::string email = NewEmail("nada");
    ReadyWithLead(email, "");

    // A trip that is not in the authored list shows off and writes nothing.
    OpenTrip("Velunor");
    EXPECT_FALSE(Heart());
    Tap("Canvas/Footer/Heart");
    AwaitNetwork();
    EXPECT_TRUE(favorites->FavoritesIDs.empty());
    EXPECT_TRUE(Writes().empty());
    Back();

    // Before the shell's start-up has finished, a toggle is ignored.
    manager->loadFavorites = false;
    // Without an address the user is unregistered, and a heart tap would normally store the
    // waiting trip and open the registration. Neither happening shows that the tap was dropped
    // earlier.
    engine::Settings::Current().WriteText(SettingsKeys::kUserEmail, "");
    OpenTrip("Toscana");
    Tap("Canvas/Footer/Heart");
    Settle();
    EXPECT_FALSE(engine::Settings::Current().Contains(SettingsKeys::kToFavorite));
    EXPECT_FALSE(Shown("Canvas/Newsletter"));
    EXPECT_TRUE(Journal().empty());
}

// This site ignores the e-mail filter and answers a lookup with everybody's leads. The app has to
// compare the addresses itself, or it would load and overwrite a stranger's favourites.
TEST_F(FavoritesTest, OnASiteWithoutTheEmailFilterAStrangersLeadIsNeverTheUsers) {
    ContentServerProcess unfiltered({.extraArgs = {"--no-email-filter"}});
    ASSERT_TRUE(unfiltered.IsRunning()) << unfiltered.Error();
    // The configuration is switched before LoadMenu so that the first load already goes to the
    // second site.
    net::Config config = net::Config::Current();
    config.contentOrigin = unfiltered.BaseUrl();
    config.serviceUser = unfiltered.ServiceUser();
    config.servicePassword = unfiltered.ServicePassword();
    net::Config::SetCurrent(config);
    httplib::Client site(unfiltered.BaseUrl());
    const auto token = site.Post("/wp-json/jwt-auth/v1/token",
                                 httplib::Params{{"username", unfiltered.ServiceUser()}, {"password", unfiltered.ServicePassword()}});
    ASSERT_TRUE(token && token->status == 200);
    const httplib::Headers bearer{
        {"Authorization", "Bearer " + std::string(boost::json::parse(token->body).at("token").as_string())}};
    ASSERT_EQ(site.Post("/wp-json/wp/v2/leeds", bearer,
                        httplib::Params{{"title", "Outra"}, {"fields[email]", "outra@exemplo.com.br"}, {"status", "publish"},
                                        {"viagens", "5"}})->status,
              201);
    auto leads = [&] {
        const auto res = site.Get("/wp-json/wp/v2/leeds", bearer);
        return boost::json::parse(res->body).as_array();
    };

    const std::string email = "eu@exemplo.com.br";
    StoreUser("Eu", email);
    LoadMenu();
    AwaitNetwork();
    EXPECT_TRUE(favorites->FavoritesIDs.empty()) << "the stranger's trips are not loaded";
    OpenTrip("Toscana");
    Tap("Canvas/Footer/Heart");
    AwaitNetwork();
    // Saving needs the user's own lead. The lookup returns one lead with another address, so the
    // write is given up and logged, while 12 stays in memory.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "none with the user's e-mail"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "The favourites were not saved"));
    ASSERT_EQ(leads().size(), 1u);
    EXPECT_EQ(leads()[0].at("viagens").as_array().size(), 1u) << "the stranger's list is untouched";

    // Registering finds no lead of the user's and creates one, which the load then takes.
    Back();
    OpenNewsletter();
    Register("Eu", email);
    AwaitNetwork();
    const auto after = leads();
    ASSERT_EQ(after.size(), 2u);
    for (const auto& lead : after) {
        const bool mine = lead.at("acf").at("email") == email.c_str();
        // The new lead has no trips because the heart was tapped by a stored user, which leaves no
        // waiting trip to send along. The stranger's lead keeps its single 5.
        EXPECT_EQ(lead.at("viagens").as_array().size(), mine ? 0u : 1u);
    }
    EXPECT_EQ(favorites->FavoritesIDs, std::vector<int32_t>{12}) << "the change made before stays in memory";
}

// tripIds and trips are matched by position. If they slipped out of step, a heart would save a
// different trip from the one on screen.
TEST_F(FavoritesTest, TheAuthoredTripIdsAreTheStandInsTerms) {
    LoadMenu();
    const auto res = Client().Get("/wp-json/wp/v2/viagens");
    ASSERT_TRUE(res && res->status == 200);
    const boost::json::value terms = boost::json::parse(res->body);
    ASSERT_FALSE(favorites->tripIds.empty());
    ASSERT_EQ(favorites->tripIds.size(), favorites->trips.size());
    for (size_t i = 0; i < favorites->tripIds.size(); ++i) {
        const auto& trip = favorites->trips[i];
        SCOPED_TRACE(trip->assetName);
        const auto& all = terms.as_array();
        const auto term = std::find_if(all.begin(), all.end(), [&](const auto& t) { return t.at("id") == favorites->tripIds[i]; });
        ASSERT_NE(term, all.end());
        // Finding the title at position 0 means the term's name begins with it; the name may
        // continue after the title.
        EXPECT_EQ(std::string(term->at("name").as_string()).rfind(trip->title, 0), 0u) << term->at("name");
    }
}
