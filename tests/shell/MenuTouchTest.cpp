// The "Menu" scene as a person meets it: touches at the centre of what is pressed, through
// hit testing and the input path, and the device's back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "engine/UsageEvents.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiControl.h"
#include "engine/ui/UiHitTest.h"
#include "engine/ui/UiRect.h"
#include "leads/MenuSubscribe.h"
#include "news/AlertTemplate.h"
#include "tests/shell/MenuFixture.h"

using engine::Object;

namespace {

class MenuTouchTest : public MenuFixture {
public:
    void Back() {
        runtime->GetInput().QueueBack();
        runtime->Frame();
    }
    // Each slide takes 0.75 s.
    void Settle() { runtime->RunFor(1); }
    // A fresh runtime with the Menu scene past its start-up.
    void FreshMenu() {
        Restart();
        LoadMenu();
        SettleStartUp();
    }
    // The back key, pressed at most `presses` times, leads to the globe with none of `panels` left.
    void ExpectBackReachesTheGlobe(std::span<const char* const> panels, int presses) {
        for (int i = 0; i < presses && manager->currentMenu != MenuTypes::Main; ++i) {
            Back();
            Settle();
        }
        EXPECT_EQ(manager->currentMenu, MenuTypes::Main);
        for (const char* panel : panels) EXPECT_FALSE(Shown(panel)) << panel << " is left over the globe";
    }
    bool Sent(const char* name) {
        const auto& events = engine::UsageEvents::Current().Recorded();
        return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.name == name; });
    }
};

// Each dialog, opened twice over the shown footer: its shade dims the screen both times, and
// its own buttons take the touches.
TEST_F(MenuTouchTest, DialogsOverTheFooterTakeTheirOwnTouchesEveryTimeTheyOpen) {
    LoadMenu();
    SettleStartUp();
    manager->OpenFooterMenu();  // as under a trip, where the favourites' heart opens the newsletter
    Settle();
    ASSERT_TRUE(Shown("Footer"));
    int sent = 0;
    manager->menuSubscribe->buttonSendConfirm->onClick.Add([&] { ++sent; });
    struct Dialog {
        const char* panel;
        std::function<void(MenuManagment&)> open;
        std::vector<const char*> buttons;  // the last one closes the dialog
        const char* shade;
    };
    const Dialog dialogs[] = {
        {"Newsletter", [](MenuManagment& m) { m.OpenSubscribe(); }, {"Newsletter/Send", "Newsletter/Close"}, "Fade"},
        {"ErrorConection", [](MenuManagment& m) { m.OpenErrorConection(); }, {"ErrorConection/Close"}, "FadeErrorConection"},
    };
    for (const Dialog& d : dialogs) {
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE(std::string(d.panel) + " opened " + std::to_string(time) + " time(s)");
            d.open(*manager);
            Settle();
            ASSERT_TRUE(Shown(d.panel));
            EXPECT_FLOAT_EQ(engine::CanvasGroup::EffectiveAlpha(*At(d.shade)), 1) << "the shade dims the screen";
            for (const char* button : d.buttons) EXPECT_EQ(Tap(button), "");
            Settle();
            EXPECT_FALSE(Shown(d.panel));
            EXPECT_FALSE(Shown(d.shade));
            EXPECT_TRUE(Shown("Footer"));
        }
    }
    EXPECT_EQ(sent, 2);
}

// A walk through every panel: each opens by its button and closes by the back key, the menu
// button or its own "X"; the trip's footer is shown where the trip view brings it.
TEST_F(MenuTouchTest, EveryPanelOpensByItsButtonAndClosesByTouchOrTheBackKey) {
    LoadMenu();
    SettleStartUp();
    struct Step {
        const char* tap;  // null: the back key
        MenuTypes after;
        const char* check;  // an object that is shown, or hidden, after the step
        bool shown;
    };
    const Step steps[] = {
        {"Header/MenuButton", MenuTypes::OptionsMenu, "OptionsMenu", true},
        {"OptionsMenu/Buttons/OptionsMenu2019", MenuTypes::OptionsMenu2019, "OptionsMenu2019", true},
        {"OptionsMenu2019/Buttons/Favorites", MenuTypes::Favorites, "Favorites", true},
        {nullptr, MenuTypes::OptionsMenu2019, "Favorites", false},
        {"OptionsMenu2019/Buttons/Newsletter", MenuTypes::OptionsMenu2019, "Newsletter", true},
        {"Newsletter/Close", MenuTypes::OptionsMenu2019, "Newsletter", false},
        {nullptr, MenuTypes::OptionsMenu, "OptionsMenu2019", false},
        {"OptionsMenu/Buttons/Favorites", MenuTypes::Favorites, "Favorites", true},
        {nullptr, MenuTypes::OptionsMenu, "Favorites", false},
        {"OptionsMenu/Buttons/Newsletter", MenuTypes::OptionsMenu, "Newsletter", true},
        {"Newsletter/Close", MenuTypes::OptionsMenu, "Fade", false},
        {"OptionsMenu/Scroll/List/Viagens/Header", MenuTypes::OptionsMenu, "OptionsMenu/Scroll/List/Viagens/Maldivas", true},
        {"OptionsMenu/Scroll/List/Viagens/Maldivas", MenuTypes::TripView, "Footer", true},
        {"Footer/Months", MenuTypes::Month, "Month", true},
        {nullptr, MenuTypes::TripView, "Footer", true},
        {"Header/Bell", MenuTypes::News, "News", true},
        {nullptr, MenuTypes::TripView, "Footer", true},
        {nullptr, MenuTypes::OptionsMenu, "TripView", false},
        {"Header/MenuButton", MenuTypes::Main, "OptionsMenu", false},
    };
    for (const Step& step : steps) {
        const std::string what = step.tap != nullptr ? std::string("tap ") + step.tap : std::string("back");
        SCOPED_TRACE(what);
        if (step.tap != nullptr) ASSERT_EQ(Tap(step.tap), "");
        else Back();
        Settle();
        EXPECT_EQ(manager->currentMenu, step.after);
        EXPECT_EQ(Shown(step.check), step.shown) << step.check;
    }
    EXPECT_TRUE(Sent("Open_Favorites"));
    EXPECT_TRUE(Sent("Open_LoginMenu"));
    EXPECT_FALSE(Shown("Footer"));
    EXPECT_EQ(Icon(), "icons/menu.png");
}

// Tapping a group's header opens it and turns its arrow; opening the other group closes the
// first and turns its arrow back.
TEST_F(MenuTouchTest, AGroupHeaderTurnsItsArrowAsItOpensAndASiblingTurnsItBack) {
    LoadMenu();
    SettleStartUp();
    ASSERT_EQ(Tap("Header/MenuButton"), "");
    Settle();
    auto turn = [&](const char* group) {
        return At("OptionsMenu/Scroll/List/" + std::string(group) + "/Header/Arrow")->localRotation.ToEuler().z;
    };
    const struct { const char* tap; float trips, cruises; } steps[] = {
        {nullptr, 90, 90},
        {"Viagens", 0, 90},
        {"Cruzeiros", 90, 0},
        {"Cruzeiros", 90, 90},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tap != nullptr ? step.tap : "closed");
        if (step.tap != nullptr) {
            ASSERT_EQ(Tap("OptionsMenu/Scroll/List/" + std::string(step.tap) + "/Header"), "");
        }
        EXPECT_NEAR(turn("Viagens"), step.trips, 1e-3);
        EXPECT_NEAR(turn("Cruzeiros"), step.cruises, 1e-3);
    }
}

// Each alert row is as tall as its texts: the welcome alert's five lines stay inside it, and
// the rows do not overlap.
TEST_F(MenuTouchTest, AlertRowsHoldTheirTextsWithoutOverlapping) {
    LoadMenu();
    SettleStartUp();
    ASSERT_EQ(Tap("Header/Bell"), "");
    Settle();
    Object* alerts = At("News/NewsScroll/Column/Alerts");
    ASSERT_NE(alerts, nullptr);
    ASSERT_GE(alerts->ChildCount(), 2u);
    float above = engine::RectOf(*alerts)->WorldRect().YMax();
    for (size_t i = 0; i < alerts->ChildCount(); ++i) {
        Object* row = alerts->Child(i);
        SCOPED_TRACE(row->GetName() + " " + std::to_string(i));
        const engine::UiBox box = engine::RectOf(*row)->WorldRect();
        EXPECT_LE(box.YMax(), above + 0.01f);
        above = box.y;
        const AlertTemplate* fields = row->Find<AlertTemplate>();
        ASSERT_NE(fields, nullptr);
        for (const engine::Text* label : {fields->description.Get(), fields->timeSpace.Get()}) {
            ASSERT_NE(label, nullptr);
            const engine::UiBox text = engine::RectOf(label->GetObject())->WorldRect();
            EXPECT_GE(text.height + 0.01f, label->PreferredHeight(text.width)) << label->text;
            EXPECT_GE(text.y, box.y - 0.01f) << label->text;
            EXPECT_LE(text.YMax(), box.YMax() + 0.01f) << label->text;
        }
    }
    const AlertTemplate* welcome = alerts->Child(alerts->ChildCount() - 1)->Find<AlertTemplate>();
    EXPECT_NE(welcome->description->text.find("Bem-vindo"), std::string::npos);
}

// A person who presses back, or the header's arrow, or the bell again, while a panel is still
// sliding in: afterwards the back key still leads to the globe with nothing left over it.
TEST_F(MenuTouchTest, APressWhileAPanelSlidesInLeavesNoPanelThatBackCannotClose) {
    struct Case {
        const char* name;
        std::vector<const char*> open;  // taps, with a settle between them; the last starts the slide
        const char* press;              // null: the back key
    };
    const Case cases[] = {
        {"back over a trip from the globe", {"Globe/Pins/Santorini"}, nullptr},
        {"the arrow over a trip from the globe", {"Globe/Pins/Santorini"}, "Header/MenuButton"},
        {"back over the news", {"Header/Bell"}, nullptr},
        {"the bell twice", {"Header/Bell"}, "Header/Bell"},
        {"back over the favourites", {"Header/MenuButton", "OptionsMenu/Buttons/Favorites"}, nullptr},
        {"back over the second options menu", {"Header/MenuButton", "OptionsMenu/Buttons/OptionsMenu2019"}, nullptr},
        {"back over the best months", {"Globe/Pins/Santorini", "Footer/Months"}, nullptr},
        {"back over the options menu", {"Header/MenuButton"}, nullptr},
    };
    const char* const panels[] = {"OptionsMenu", "OptionsMenu2019", "Favorites", "TripView", "Month", "News", "Footer"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshMenu();
        for (size_t i = 0; i < c.open.size(); ++i) {
            if (i > 0) Settle();
            ASSERT_EQ(Tap(c.open[i]), "");
        }
        runtime->RunFrames(8);  // the panel is a few frames into its slide
        if (c.press != nullptr) Tap(c.press);
        else Back();
        Settle();
        ExpectBackReachesTheGlobe(panels, 4);
        EXPECT_EQ(Icon(), "icons/menu.png");
    }
}

// Two entries of the options menu tapped in quick succession: the second is still uncovered
// while the first one's panel slides in over it. The back key then leads to the globe.
TEST_F(MenuTouchTest, ASecondEntryTappedWhileTheFirstOnesPanelSlidesInLeavesNothingStuck) {
    const char* const favourites = "OptionsMenu/Buttons/Favorites";
    const char* const options2019 = "OptionsMenu/Buttons/OptionsMenu2019";
    const char* const trip = "OptionsMenu/Scroll/List/Viagens/Santorini";
    const std::pair<const char*, const char*> taps[] = {
        {favourites, options2019}, {favourites, trip}, {trip, favourites}, {trip, options2019}};
    const char* const panels[] = {"OptionsMenu", "OptionsMenu2019", "Favorites", "TripView", "Footer"};
    for (const auto& [first, second] : taps) {
        SCOPED_TRACE(std::string(first) + ", then " + second);
        FreshMenu();
        ASSERT_EQ(Tap("Header/MenuButton"), "");
        Settle();
        ASSERT_EQ(Tap("OptionsMenu/Scroll/List/Viagens/Header"), "");
        ASSERT_EQ(Tap(first), "");
        runtime->RunFrames(4);
        ASSERT_EQ(Tap(second), "") << "the second entry is still uncovered";
        Settle();
        ExpectBackReachesTheGlobe(panels, 5);
    }
}

}  // namespace
