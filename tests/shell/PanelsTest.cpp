/*
 * Checks the pieces the menu is built from: the tweens that move panels, the panels that report to
 * the manager, the scene exit, the back key, the option groups, the scroll bar colours and the
 * drawer. A piece that works alone is built in an empty "Plain" scene; one that needs the manager
 * gets the whole menu, past its start-up. The clock runs 60 frames a second, so 45 frames make one
 * 0.75 s slide. MenuBasic::lastScene and DropDownAnimation::down are static, so their values
 * outlive a scene.
 */
#include <gtest/gtest.h>

#include "engine/AudioSource.h"
#include "engine/Ease.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Toggle.h"
#include "media/VideoOrScene.h"
#include "shell/DropDownAnimation.h"
#include "shell/DropMenu.h"
#include "shell/MenuBasic.h"
#include "tests/shell/MenuFixture.h"
#include "trips/TripManager.h"

using engine::Object;
using engine::Vec3;

class PanelsTest : public MenuFixture {};

TEST_F(PanelsTest, SlideComesFrom5500AwayAndLeaves1500AwayOnItsCurves) {
    engine::Scene& s = LoadScene("Plain");
    Object* o = s.CreateRoot("panel");
    // The place must be set before the Slide is added, because the Slide takes its resting
    // position from the object when it is created.
    o->localPosition = {100, 200, 0};
    auto* slide = o->Add<Slide>();
    EXPECT_EQ(slide->screenPosition, (Vec3{100, 200, 0})) << "taken from the object when created";
    slide->GoIn();
    EXPECT_FLOAT_EQ(o->WorldPosition().x, 100 - 5500);
    runtime->RunFrames(27);  // 0.45 of the 0.75 s
    // 27 of 45 frames is 0.6 of the way. Cubic-out gives 1 - 0.4^3 = 0.936, so x is about -5400 +
    // 5148 = -252.
    EXPECT_NEAR(o->WorldPosition().x, 100 - 5500 + 5500 * engine::EaseValue(engine::Ease::CubicOut, 0.6f), 0.5);
    EXPECT_FALSE(slide->isOpen) << "still the old value during the slide";
    runtime->RunFrames(18);
    EXPECT_TRUE(slide->isOpen);
    EXPECT_FLOAT_EQ(o->WorldPosition().x, 100);

    slide->GoOut();
    runtime->RunFrames(27);
    // Leaving uses cubic-in over the shorter distance: 0.6^3 = 0.216, so x is about 100 - 324 =
    // -224.
    EXPECT_NEAR(o->WorldPosition().x, 100 - 1500 * engine::EaseValue(engine::Ease::CubicIn, 0.6f), 0.5);
    EXPECT_TRUE(o->IsActiveSelf());
    runtime->RunFrames(18);
    EXPECT_FALSE(slide->isOpen);
    EXPECT_FALSE(o->IsActiveSelf()) << "a finished slide-out deactivates the panel";
}

TEST_F(PanelsTest, BannerSlideKeepsItsAuthoredPlaceAndGrowScalesUpEachEnable) {
    engine::Scene& s = LoadScene("Plain");
    Object* banner = s.CreateRoot("banner");
    // Inactive while it is set up, so that bannerInfo and the authored position are in place
    // before the Slide wakes. Without the flag it would take {7, 7, 0} from the object.
    banner->Deactivate();
    banner->localPosition = {7, 7, 0};
    auto* slide = banner->Add<Slide>();
    slide->bannerInfo = true;
    slide->screenPosition = {1, 2, 3};
    banner->Activate();
    EXPECT_EQ(slide->screenPosition, (Vec3{1, 2, 3}));

    Object* o = s.CreateRoot("grow");
    o->Deactivate();
    auto* grow = o->Add<Grow>();
    auto* panel = o->Add<MenuBase>();
    // The type is set before activation too. A secondary panel does not notify the manager, and
    // this scene has none.
    panel->type = MenuTypes::secondary;
    o->Activate();
    EXPECT_FLOAT_EQ(o->localScale.x, 0);
    runtime->RunFor(0.25);
    EXPECT_FLOAT_EQ(o->localScale.x, 1);
    EXPECT_FALSE(grow->isOpen);
    EXPECT_TRUE(panel->ToggleMenu(false)) << "a Grow never reports itself open, so toggling always goes in";
    EXPECT_TRUE(panel->ToggleMenu(false));
}

TEST_F(PanelsTest, ASecondGoInRestartsTheSlideAndTheManagerHearsOnce) {
    LoadMenu();
    SettleStartUp();
    MenuBase* favorites = manager->favoitesMenu.Get();
    // Activated by hand because the test calls the Slide directly and not through the panel's
    // ToggleMenu.
    favorites->GetObject().Activate();
    auto* slide = favorites->GetObject().Find<Slide>();
    // Disabled by hand as a probe: the manager enables the button when it hears that a slide has
    // ended.
    manager->menuButton->interactable = false;
    slide->GoIn();
    runtime->RunFor(0.5);
    // The first slide would end at 0.75 s; the second starts at 0.5 s and ends at 1.25 s. The
    // button is still disabled at 1.0 s and enabled at 1.3 s, so only the second one reported.
    slide->GoIn();
    EXPECT_FLOAT_EQ(favorites->GetObject().WorldPosition().x, (slide->screenPosition + slide->slideDirection * 5500).x);
    runtime->RunFor(0.5);
    EXPECT_FALSE(manager->menuButton->interactable) << "the first slide was stopped without completing";
    runtime->RunFor(0.3);
    EXPECT_TRUE(manager->menuButton->interactable);
    EXPECT_TRUE(slide->isOpen);
}

TEST_F(PanelsTest, SecondaryPanelsNeverNotifyNorTouchTheFooterOrTheState) {
    LoadMenu();
    SettleStartUp();
    MenuBase* newsletter = manager->newLetterMenu.Get();
    // Button and state get values that a notification would change, so finding them untouched
    // after the slide shows that none came.
    manager->menuButton->interactable = false;
    manager->currentMenu = MenuTypes::Favorites;
    // The footer is asked for here, yet a secondary panel does not bring it in.
    newsletter->ToggleMenu(true);
    EXPECT_TRUE(newsletter->tween->secondaryMenu) << "set from the panel's type when it was created";
    EXPECT_FALSE(Active(manager->footer));
    runtime->RunFor(1);
    EXPECT_FALSE(manager->menuButton->interactable);
    EXPECT_EQ(manager->currentMenu, MenuTypes::Favorites);
}

TEST_F(PanelsTest, OpeningWithTheFooterMakesThePanelCurrentBeforeItMoves) {
    LoadMenu();
    SettleStartUp();
    MenuBase* favorites = manager->favoitesMenu.Get();
    // ToggleMenu returns true when the panel goes in. No frame has run before the next two checks,
    // so state and footer change within the call.
    EXPECT_TRUE(favorites->ToggleMenu(true));
    EXPECT_EQ(manager->currentMenu, MenuTypes::Favorites);
    EXPECT_TRUE(Active(manager->footer)) << "the footer came in at once";
    runtime->RunFor(1);
    // The slide has ended and counts as open, so the same call now sends the panel out, and the
    // end of that slide deactivates it.
    favorites->ToggleMenu(false);
    runtime->RunFor(1);
    EXPECT_FALSE(favorites->GetObject().IsActiveSelf());
}

TEST_F(PanelsTest, SceneExitReturnsToArOnceOtherwiseToMenuAndIgnoresASecondCall) {
    int menuLoads = 0, arLoads = 0;
    // Both destinations are empty scenes that count their loads, which shows where an exit led and
    // whether it loaded twice.
    runtime->GetScenes().AddToBuildList("Menu", [&](engine::Scene&) { ++menuLoads; });
    runtime->GetScenes().AddToBuildList("AR", [&](engine::Scene&) { ++arLoads; });
    // Sets lastScene before the scene is built and returns the exit of the new scene; a pointer
    // from an earlier call belongs to a scene that has been replaced.
    auto enter = [&](const char* lastScene) {
        MenuBasic::lastScene = lastScene;
        LoadScene("Castelo", [](engine::Scene& s) {
            Object* cover = s.CreateRoot("cover");
            auto* basic = s.CreateRoot("exit")->Add<MenuBasic>();
            basic->fakeLoading = cover;
            basic->audioSource = s.CreateRoot("sound")->Add<engine::AudioSource>();
        });
        return runtime->GetScenes().Active()->FindPath("exit")->Find<MenuBasic>();
    };
    MenuBasic* basic = enter("AR");
    runtime->RunFor(1.0);
    EXPECT_FALSE(runtime->GetScenes().Active()->FindPath("cover")->IsActiveSelf()) << "hidden a second after start";
    EXPECT_TRUE(basic->audioSource->IsPlaying());
    basic->ChangeScene();
    basic->ChangeScene();
    EXPECT_TRUE(runtime->GetScenes().Active()->FindPath("cover")->IsActiveSelf());
    EXPECT_FALSE(basic->audioSource->IsPlaying());
    // The next scene loads in the background for a fixed number of frames, and one more frame lets
    // it take over.
    runtime->RunFrames(engine::SceneManager::kBackgroundFrames + 1);
    EXPECT_EQ(arLoads, 1);
    EXPECT_EQ(menuLoads, 0);
    // Leaving clears the name, which is why the return to "AR" happens only once.
    EXPECT_EQ(MenuBasic::lastScene, "");

    basic = enter("Globo");
    basic->ChangeScene();
    runtime->RunFrames(engine::SceneManager::kBackgroundFrames + 1);
    EXPECT_EQ(menuLoads, 1);
    EXPECT_EQ(runtime->GetScenes().Active()->GetName(), "Menu");
}

TEST_F(PanelsTest, BackKeyClosesTheMenuUnlessAVideoPlays) {
    LoadMenu();
    SettleStartUp();
    // A queued back key takes effect in the next frame, so each QueueBack is followed by a Frame.
    runtime->GetInput().QueueBack();
    runtime->Frame();
    EXPECT_EQ(manager->currentMenu, MenuTypes::Main) << "nothing to close in Main";
    manager->OpenFavoritesMenu();
    runtime->RunFor(1);
    // The flag is set without a real video. While it is true the key leaves the menu alone; once
    // it is false the same key closes the favourites.
    manager->VideoOrScene->playingVideo = true;
    runtime->GetInput().QueueBack();
    runtime->Frame();
    EXPECT_EQ(manager->currentMenu, MenuTypes::Favorites);
    manager->VideoOrScene->playingVideo = false;
    runtime->GetInput().QueueBack();
    runtime->Frame();
    EXPECT_EQ(manager->currentMenu, MenuTypes::OptionsMenu);
}

TEST_F(PanelsTest, ExpandingAGroupCollapsesItsSiblingsAndTurnsTheirArrows) {
    LoadMenu();
    SettleStartUp();
    Object* list = manager->menus[1]->GetObject().FindPath("Scroll/List");
    auto* trips = list->FindPath("Viagens")->Find<DropMenu>();
    auto* cruises = list->FindPath("Cruzeiros")->Find<DropMenu>();
    auto* tripsArrow = list->FindPath("Viagens/Header")->Find<ToggleSprite>();
    auto* cruisesArrow = list->FindPath("Cruzeiros/Header")->Find<ToggleSprite>();
    manager->OpenMainMenu();
    runtime->Frame();
    EXPECT_EQ(trips->numberOfOptions, TripManager::instance->trips.size());

    cruises->Expand();
    EXPECT_TRUE(cruises->isOpen);
    EXPECT_TRUE(cruises->buttons[0]->IsActiveSelf());
    trips->Expand();
    EXPECT_FALSE(cruises->isOpen);
    EXPECT_FALSE(cruises->buttons[0]->IsActiveSelf());
    // onToggle true goes with a closed group and an arrow at 90 degrees. Expanding the trips has
    // to set both on the sibling, or its arrow would still look open.
    EXPECT_TRUE(cruisesArrow->onToggle);
    EXPECT_NEAR(cruisesArrow->dropMenuArrow->GetObject().localRotation.ToEuler().z, 90, 1e-3);
    // Collapse hides the group's own entries but does not turn its arrow, so a caller that needs
    // the arrow turned must do that separately.
    const bool before = tripsArrow->onToggle;
    trips->Collapse();
    EXPECT_EQ(tripsArrow->onToggle, before) << "collapsing leaves the arrows";
}

TEST_F(PanelsTest, GroupOptionCountIsCutToEightBits) {
    LoadScene("Plain", [](engine::Scene& s) {
        auto* catalogue = s.CreateRoot("Trips")->Add<TripManager>();
        // 256 is the first size that no longer fits into eight bits: 256 - 256 leaves a count of
        // 0, while the 3 cruises stay 3.
        catalogue->trips.resize(256);
        catalogue->cruises.resize(3);
        s.CreateRoot("trips")->Add<DropMenu>();
        s.CreateRoot("cruises")->Add<DropMenu>()->isCruise = true;
    });
    auto* s = runtime->GetScenes().Active();
    EXPECT_EQ(s->FindPath("trips")->Find<DropMenu>()->numberOfOptions, 0);
    EXPECT_EQ(s->FindPath("cruises")->Find<DropMenu>()->numberOfOptions, 3);
    EXPECT_EQ(s->FindPath("cruises")->Find<DropMenu>()->options.size(), 3u);
}

TEST_F(PanelsTest, ScrollBarColoursFollowWhetherTheContentFits) {
    engine::Scene& s = LoadScene("Plain");
    Object* o = s.CreateRoot("bar");
    // Kept inactive so that the control does not go live before its fields are set; the test calls
    // ChangeColorScroll itself.
    o->Deactivate();
    auto* bar = o->Add<engine::ScrollBar>();
    auto* control = o->Add<ScrollBarControl>();
    control->scroll = bar;
    control->handleScroll = o->CreateChild("handle")->Add<engine::Image>();
    control->bgScroll = o->CreateChild("track")->Add<engine::Image>();
    control->colorsHandle = {engine::Color::FromRgba32(0xFF0000FF), engine::Color::FromRgba32(0x00FF00FF)};
    control->colorsBGScroll = {engine::Color::FromRgba32(0x0000FFFF), engine::Color::FromRgba32(0xFFFFFFFF)};
    // The limit is 0.999 and belongs to the upper side: 0.5 and 0.9989 take the first colour of
    // each pair, 0.999 and 1.0 the second.
    for (float size : {0.5f, 0.999f, 1.0f, 0.9989f}) {
        bar->size = size;
        control->ChangeColorScroll();
        const int pair = size < 0.999f ? 0 : 1;
        EXPECT_EQ(control->handleScroll->color, control->colorsHandle[pair]) << size;
        EXPECT_EQ(control->bgScroll->color, control->colorsBGScroll[pair]) << size;
    }
}

TEST_F(PanelsTest, DrawerMovesToASeventhOfTheScreenBelowAndBackWithOneSharedFlag) {
    // 1921 is not divisible by 7, so the cut shows: 1921 / 7 = 274.4 becomes 274, and the drawer
    // rests at -274.
    runtime->GetScreen().SetNativeSize(1080, 1921);
    engine::Scene& s = LoadScene("Plain", [](engine::Scene& s) {
        Object* o = s.CreateRoot("drawer");
        o->localPosition = {0, 300, 0};
        auto* d = o->Add<DropDownAnimation>();
        d->downImg = o->CreateChild("down")->Add<engine::RawImage>();
        d->upImg = o->CreateChild("up")->Add<engine::RawImage>();
    });
    auto* drawer = s.FindPath("drawer")->Find<DropDownAnimation>();
    // Nothing has called the drawer yet; it moves down by itself after the start and swaps its two
    // images on the way.
    runtime->RunFor(1.0);
    EXPECT_FLOAT_EQ(drawer->GetObject().WorldPosition().y, -274) << "1921 / 7 truncated";
    EXPECT_TRUE(DropDownAnimation::down);
    EXPECT_FALSE(drawer->downImg->GetObject().IsActiveSelf());
    EXPECT_TRUE(drawer->upImg->GetObject().IsActiveSelf());
    // With the flag at true this call goes back up to the authored 300 and leaves the shared flag
    // false.
    drawer->DownUpCheck();
    runtime->RunFor(1.0);
    EXPECT_FLOAT_EQ(drawer->GetObject().WorldPosition().y, 300);
    EXPECT_FALSE(DropDownAnimation::down);
}
