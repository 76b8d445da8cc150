/*
 * Calls the menu manager of the "Menu" scene directly, without touches, and checks which panel it
 * takes as current, what its button shows and what it stores. A test loads the scene, usually lets
 * the start-up peek run out, calls an opening or closing method and then advances the fixed clock
 * past the 0.75 s slide. State and icon are often checked before that wait, because they change
 * with the call, while panels go inactive only when their slide ends. Stored settings outlive
 * Restart but the scene does not, so LoadMenu must follow it to renew the manager handle.
 */
#include <gtest/gtest.h>

#include "engine/UsageEvents.h"
#include "engine/ui/AnimationController.h"
#include "leads/MenuSubscribe.h"
#include "engine/ui/Text.h"
#include "media/VideoOrScene.h"
#include "news/AlertTemplate.h"
#include "news/NewsMenu.h"
#include "tests/shell/MenuFixture.h"
#include "trips/TripMenu.h"

using engine::Object;

namespace {
// Joins the two texts of a row as "description | time", in child order. Children without an
// AlertTemplate are skipped, and an empty time text still leaves the " | " at the end.
std::vector<std::string> AlertRows(engine::Object& container) {
    std::vector<std::string> rows;
    for (size_t i = 0; i < container.ChildCount(); ++i)
        if (auto* row = container.Child(i)->Find<AlertTemplate>())
            rows.push_back(row->description->text + " | " + row->timeSpace->text);
    return rows;
}
}  // namespace

class MenuManagmentTest : public MenuFixture {};

TEST_F(MenuManagmentTest, FirstStartClearsTheLoginShowsTheWelcomeAlertAndPeeksTheOptionsMenu) {
    // Both values must be stored before the scene loads, since the clean-up runs during start-up.
    // It leaves RemoveLogin at 1, which keeps later starts from clearing the login again.
    Store().WriteInt("LoginOK", 1);
    Store().WriteText("UserEmail", "ana@exemplo.com.br");
    LoadMenu();
    EXPECT_EQ(Store().ReadInt("LoginOK"), 0);
    EXPECT_EQ(Store().ReadText("UserEmail"), "");
    EXPECT_EQ(Store().ReadInt("RemoveLogin"), 1);
    // Sprite 1 goes with a welcome alert still to be read; after the news were opened, a later
    // start shows sprite 0.
    EXPECT_EQ(manager->bellImage->sprite, manager->bellSprites[1]);
    EXPECT_TRUE(manager->shareSheet) << "taken from the manager's own object";

    // At start the options menu comes in with the footer, under the loading cover.
    EXPECT_TRUE(Active(manager->menus[1]));
    EXPECT_TRUE(Active(manager->footer));
    EXPECT_EQ(manager->currentMenu, MenuTypes::OptionsMenu);
    EXPECT_TRUE(manager->fakeLoading->IsActiveSelf());
    EXPECT_FALSE(manager->loadFavorites);

    // At 1.0 s the cover is gone, but the slide-out that began at 0.5 s runs until 1.25 s. The
    // panel and the footer are therefore checked only at 1.5 s.
    runtime->RunFor(1.0);
    EXPECT_TRUE(manager->loadFavorites);
    EXPECT_FALSE(manager->fakeLoading->IsActiveSelf());
    runtime->RunFor(0.5);  // the slide-out of 0.75 s that began at 0.5 s has ended
    EXPECT_FALSE(Active(manager->menus[1]));
    EXPECT_FALSE(Active(manager->footer));
    EXPECT_EQ(manager->currentMenu, MenuTypes::Main);
    EXPECT_EQ(Icon(), "icons/menu.png");
    EXPECT_TRUE(manager->menuButton->interactable);

    NewsMenu* news = manager->newsAdd.Get();
    const auto rows = AlertRows(*news->t);
    // An ASSERT, so that a wrong number of rows ends the test before front() and back() read from
    // the vector.
    ASSERT_EQ(rows.size(), manager->newsAdd->t ? 4u : 0u);
    EXPECT_EQ(rows.front(), "Maldivas é uma otima viagem | Há 2 dias atrás") << "the trips' alerts come first";
    EXPECT_EQ(rows.back(), std::string(MenuManagment::kWelcomeAlert) + " | ") << "the welcome alert has no time text";
    // The text carries invisible zero-width spaces, one after "turismo de" and one at its very
    // end. Each takes three bytes in UTF-8, which is why the last three bytes are compared.
    // Retyping the sentence would lose them without any visible change.
    EXPECT_NE(std::string(MenuManagment::kWelcomeAlert).find("turismo de\u200b luxo"), std::string::npos);
    EXPECT_EQ(std::string(MenuManagment::kWelcomeAlert).substr(std::string(MenuManagment::kWelcomeAlert).size() - 3), "\u200b");
    // As shown: its "</b >" closes the bold, so no tag shows and the rest of the sentence is plain.
    const engine::Text* welcome = news->t->Child(news->t->ChildCount() - 1)->Find<AlertTemplate>()->description.Get();
    EXPECT_EQ(welcome->PlainText().find('<'), std::string::npos) << welcome->PlainText();
    for (const engine::TextRun& run : welcome->Runs())
        if (run.text.find("especializada") != std::string::npos) {
            EXPECT_FALSE(run.bold) << run.text;
        }
}

TEST_F(MenuManagmentTest, LaterStartsKeepTheLoginAndShowNoWelcomeOnceTheNewsWereOpened) {
    LoadMenu();
    SettleStartUp();
    // Stored after the first start has already set RemoveLogin, so a second clean-up would show up
    // as a 0 here.
    Store().WriteInt("LoginOK", 1);
    manager->OpenNewsMenu();
    EXPECT_EQ(Store().ReadInt("FirstAlert"), 1);

    // Both marks survive the restart: RemoveLogin at 1 protects the login, and FirstAlert at 1,
    // set by opening the news, holds back the welcome alert.
    Restart();
    LoadMenu();
    EXPECT_EQ(Store().ReadInt("LoginOK"), 1) << "the clean-up runs once per installation";
    EXPECT_EQ(manager->bellImage->sprite, manager->bellSprites[0]);
    for (const std::string& row : AlertRows(*manager->newsAdd->t))
        EXPECT_EQ(row.find("Bem-vindo"), std::string::npos);
}

TEST_F(MenuManagmentTest, WithoutABellOrInAnArSceneStartUpDoesLess) {
    // The bell is taken away before the scene goes live, so the manager never sees one during its
    // start.
    LoadMenu([](MenuManagment& m) { m.bellImage.Reset(); });
    SettleStartUp();
    // FirstAlert is still 0, so the welcome row is missing because of the bell and not because the
    // news were already opened.
    EXPECT_EQ(Store().ReadInt("FirstAlert"), 0);
    for (const std::string& row : AlertRows(*manager->newsAdd->t)) EXPECT_EQ(row.find("Bem-vindo"), std::string::npos);

    Restart();
    Store().Erase("RemoveLogin");  // as on a fresh installation
    Store().WriteInt("LoginOK", 1);
    LoadMenu([](MenuManagment& m) { m.AR = true; });
    SettleStartUp();
    EXPECT_EQ(Store().ReadInt("LoginOK"), 0) << "the clean-up still runs";
    // With AR set, the clean-up is done but the rest of the sequence is not. The cover still
    // showing after 2 s is the telling check, since currentMenu would be Main after a finished
    // peek as well.
    EXPECT_FALSE(manager->shareSheet);
    EXPECT_FALSE(manager->loadFavorites);
    EXPECT_TRUE(manager->fakeLoading->IsActiveSelf());
    EXPECT_EQ(manager->currentMenu, MenuTypes::Main);
}

TEST_F(MenuManagmentTest, MenuButtonOpensOptionsWithoutFooterAndASecondPressClosesThem) {
    LoadMenu();
    SettleStartUp();
    manager->ToggleCurrentMenu();
    // The press itself disables the button, and the end of the slide enables it again, so a second
    // press cannot reach the manager halfway through.
    EXPECT_FALSE(manager->menuButton->interactable) << "until the slide ends";
    EXPECT_EQ(manager->currentMenu, MenuTypes::OptionsMenu);
    EXPECT_EQ(Icon(), "icons/back.png");
    EXPECT_TRUE(Active(manager->menus[1]));
    // Unlike the peek at start-up, which brings the footer along, the button opens the options
    // menu alone.
    EXPECT_FALSE(Active(manager->footer));
    runtime->RunFor(1.0);
    EXPECT_TRUE(manager->menuButton->interactable);
    EXPECT_EQ(manager->currentMenu, MenuTypes::OptionsMenu) << "the slide ended open";

    manager->ToggleCurrentMenu();
    // State and icon switch with the press. The panel stays active while it slides out, so it is
    // checked a second later.
    EXPECT_EQ(manager->currentMenu, MenuTypes::Main);
    EXPECT_EQ(Icon(), "icons/menu.png");
    runtime->RunFor(1.0);
    EXPECT_FALSE(Active(manager->menus[1]));
}

// Each row of the back button's table: how the state was reached, and where back leads.
TEST_F(MenuManagmentTest, BackFromEachStateFollowsTheNavigationTable) {
    // The reach functions capture nothing and go through the fixture they are given, because the
    // table is built before the loop's Restart and LoadMenu calls replace the manager handle.
    struct Row {
        const char* name;
        std::function<void(MenuManagmentTest&)> reach;
        MenuTypes after;
        const char* icon;  // nullptr: not checked
    };
    // Where back leads from a trip depends on how it was opened: from the globe to Main, from
    // favourites to Favorites, from the options list to OptionsMenu. Favourites lead to
    // OptionsMenu even if that was never opened, unless the second options menu lies below.
    const Row rows[] = {
        {"trip from the globe", [](MenuManagmentTest& t) { t.manager->OpenTripMenuFromMain(t.TripNamed("Maldivas")); },
         MenuTypes::Main, "icons/menu.png"},
        {"trip from favourites",
         [](MenuManagmentTest& t) {
             t.manager->OpenFavoritesMenu();
             t.runtime->RunFor(1);
             t.manager->OpenTripMenuFromFavorites(t.TripNamed("Santorini"));
         },
         MenuTypes::Favorites, nullptr},
        {"trip from the options list",
         [](MenuManagmentTest& t) {
             t.manager->OpenMainMenu();
             t.runtime->RunFor(1);
             t.manager->OpenTripMenu(t.TripNamed("Quioto"), true);
         },
         MenuTypes::OptionsMenu, nullptr},
        {"second options menu",
         [](MenuManagmentTest& t) { t.manager->OpenMainMenu2019(); },
         MenuTypes::OptionsMenu, nullptr},
        {"favourites alone", [](MenuManagmentTest& t) { t.manager->OpenFavoritesMenu(); }, MenuTypes::OptionsMenu, nullptr},
        {"favourites over the second options menu",
         [](MenuManagmentTest& t) {
             t.manager->OpenMainMenu2019();
             t.runtime->RunFor(1);
             t.manager->OpenFavoritesMenu();
         },
         MenuTypes::OptionsMenu2019, nullptr},
        {"best months",
         [](MenuManagmentTest& t) {
             t.manager->OpenTripMenu(t.TripNamed("Toscana"), true);
             t.runtime->RunFor(1);
             t.manager->OpenMonth();
         },
         MenuTypes::TripView, nullptr},
        {"news over months, favourites and a trip",
         [](MenuManagmentTest& t) {
             // Three panels are opened with no time between them, and the news go on top a second
             // later. Back removes only the news and lands on Month, the last one opened below,
             // not on Favorites or TripView.
             t.manager->OpenTripMenu(t.TripNamed("Toscana"), true);
             t.manager->OpenFavoritesMenu();
             t.manager->OpenMonth();
             t.runtime->RunFor(1);
             t.manager->OpenNewsMenu();
         },
         MenuTypes::Month, nullptr},
        {"news alone", [](MenuManagmentTest& t) { t.manager->OpenNewsMenu(); }, MenuTypes::Main, "icons/menu.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new runtime for each row, so that no panel or flag left by the previous row can change
        // where back leads.
        Restart();
        LoadMenu();
        SettleStartUp();
        row.reach(*this);
        runtime->RunFor(1);
        manager->ToggleCurrentMenu();
        // Checked with no time run since the press: the manager settles the new state at once, not
        // at the end of the slide.
        EXPECT_EQ(manager->currentMenu, row.after);
        if (row.icon) {
            EXPECT_EQ(Icon(), row.icon);
        }
        runtime->RunFor(1);
    }
}

TEST_F(MenuManagmentTest, ASecondaryStateLeavesTheButtonDisabledUntilASlideEnds) {
    LoadMenu();
    SettleStartUp();
    // The state is set by hand. Back has no panel to slide from here, so nothing reports an end
    // and the button stays as the press left it until the favourites' slide completes.
    manager->currentMenu = MenuTypes::secondary;
    manager->ToggleCurrentMenu();
    runtime->RunFor(1);
    EXPECT_FALSE(manager->menuButton->interactable);
    EXPECT_EQ(manager->currentMenu, MenuTypes::secondary);
    manager->OpenFavoritesMenu();
    runtime->RunFor(1);
    EXPECT_TRUE(manager->menuButton->interactable);
}

TEST_F(MenuManagmentTest, OpeningATripRoutesItsLinkShareTextAndMedia) {
    LoadMenu();
    SettleStartUp();
    auto trip = TripNamed("Patagonia");
    // No frame runs between this call and the checks, so the trip, the share text, the media name,
    // the button label and the icon must all be set within the call.
    manager->OpenTripMenuFromMain(trip);
    EXPECT_EQ(manager->tripMenu->currentTrip, trip);
    EXPECT_EQ(manager->shareSheet->text, trip->linkInfo);
    EXPECT_EQ(manager->VideoOrScene->videoName, "Patagonia3D");
    EXPECT_EQ(manager->VideoOrScene->textButton->text, "3D");
    EXPECT_TRUE(manager->tripFromMainMenu);
    EXPECT_EQ(Icon(), "icons/back.png");
}

TEST_F(MenuManagmentTest, SubscribeEventsFollowTheLoginAndClosingRestoresTheSendButton) {
    LoadMenu();
    SettleStartUp();
    // LoginOK is 0 after the first start's clean-up, so this call records Open_LoginMenu; the
    // second one, with LoginOK at 1, records Open_NewsLetterMenu.
    manager->OpenSubscribe();
    Store().WriteInt("LoginOK", 1);
    manager->OpenSubscribe();
    std::vector<std::string> names;
    for (const auto& e : engine::UsageEvents::Current().Recorded()) names.push_back(e.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "Open_LoginMenu"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Open_NewsLetterMenu"), names.end());

    auto* send = manager->menuSubscribe->buttonSendConfirm.Get();
    // Disabled by hand, so that finding it enabled at the end proves that closing restored it.
    send->interactable = false;
    manager->CloseSubscribe();
    EXPECT_EQ(manager->animaFade->CurrentState(), "Fade_Out");
    // The fade object has to stay active while Fade_Out plays: it is still there at 0.1 s and gone
    // by 0.25 s.
    runtime->RunFor(0.1);
    EXPECT_TRUE(manager->fade->IsActiveSelf());
    runtime->RunFor(0.15);
    EXPECT_FALSE(manager->fade->IsActiveSelf());
    EXPECT_TRUE(send->interactable);
}

TEST_F(MenuManagmentTest, PopUpCloseKeepsTheBlackBackgroundUntilTheScreenIsPortraitAgain) {
    LoadMenu();
    SettleStartUp();
    auto& screen = runtime->GetScreen();
    // Portrait is barred and the screen turned by hand. The test never turns it back itself, so
    // the portrait size at the end is the result of ClosePopUR.
    screen.allowPortrait = false;
    screen.SetOrientation(engine::ScreenOrientation::LandscapeRight);
    runtime->RunFrames(engine::Screen::kTurnFrames + 1);
    ASSERT_GT(screen.Width(), screen.Height());
    VideoOrScene* router = manager->VideoOrScene.Get();
    router->blackbgImage->Activate();
    router->popUpInfoSite->Activate();
    router->playingVideo = true;
    manager->videoFromMainMenu = true;

    manager->ClosePopUR();
    // The pop-up is playing its hide animation at 0.15 s and is inactive by 0.3 s. The background
    // waits for the screen and not for the clock, so it goes only once the width no longer exceeds
    // the height.
    runtime->RunFor(0.15);
    EXPECT_EQ(router->animaPopUpSite->CurrentState(), "HidePop-Site");
    runtime->RunFor(0.15);
    runtime->Frame();
    EXPECT_FALSE(router->popUpInfoSite->IsActiveSelf());
    EXPECT_FALSE(router->playingVideo);
    EXPECT_FALSE(manager->videoFromMainMenu);
    EXPECT_TRUE(router->blackbgImage->IsActiveSelf()) << "still landscape";
    runtime->RunFrames(engine::Screen::kTurnFrames + 1);
    EXPECT_LE(screen.Width(), screen.Height());
    EXPECT_FALSE(router->blackbgImage->IsActiveSelf());
}

TEST_F(MenuManagmentTest, LoadSceneShowsTheCoverForATenthOfASecondFirst) {
    runtime->GetScenes().AddToBuildList("Other", [](engine::Scene& s) { s.CreateRoot("marker"); });
    LoadMenu();
    SettleStartUp();
    const int index = runtime->GetScenes().BuildIndexOf("Other");
    manager->LoadScene(index);
    EXPECT_TRUE(manager->fakeLoading->IsActiveSelf());
    // 0.05 s lies inside the delay of 0.1 s, so "Menu" is still active; 0.15 s lies past it, and
    // "Other" has taken over.
    runtime->RunFor(0.05);
    EXPECT_EQ(runtime->GetScenes().Active()->GetName(), "Menu");
    runtime->RunFor(0.1);
    EXPECT_EQ(runtime->GetScenes().Active()->GetName(), "Other");
}
