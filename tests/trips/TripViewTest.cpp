// The trip view as a person meets it: trips opened from the options list and the globe, read
// back from what the view shows.
#include <gtest/gtest.h>

#include "contact/OpenLink.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayout.h"
#include "shell/PopUp.h"
#include "tests/trips/TripFixture.h"
#include "trips/MenuMonth.h"
#include "trips/OptionBehaviour.h"

using engine::Object;

namespace {

class TripViewTest : public TripFixture {};

TEST_F(TripViewTest, EachPictureHasASlideAndADotAndClosingDestroysThem) {
    LoadMenu();
    SettleStartUp();
    // The options list is rebuilt from these trips, so this has to come before OpenFromOptions,
    // which taps the row bearing the trip's name.
    UseTrips({MakeTrip("Uma", 1), MakeTrip("Tres", 3)});
    struct Case { const char* trip; size_t slides, dots; };
    // "Uma" comes back after "Tres" so that slides or dots left from the longer trip would be
    // noticed. A single picture gets a slide but no dot.
    for (const Case& c : {Case{"Uma", 1, 0}, Case{"Tres", 3, 3}, Case{"Uma", 1, 0}}) {
        SCOPED_TRACE(c.trip);
        ASSERT_EQ(OpenFromOptions(c.trip), "");
        ASSERT_TRUE(Shown("TripView"));
        EXPECT_EQ(Slides()->slides.size(), c.slides);
        // The slideshow's list and the objects under it are counted separately: a slide dropped
        // from the list but never destroyed would show up only here.
        EXPECT_EQ(SlideObjects(), c.slides);
        EXPECT_EQ(DotsShown(), c.dots);
        const auto& images = View()->currentTrip->images;
        for (size_t i = 0; i < c.slides; ++i) {
            Object& slide = Slides()->slides[i]->GetObject();
            EXPECT_EQ(slide.Find<engine::Image>()->sprite, images[i]);
            EXPECT_EQ(slide.GetParent(), &Slides()->GetObject());
        }
        EXPECT_EQ(View()->title->text, c.trip);
        EXPECT_EQ(View()->description->text, "Um roteiro de teste.");
        EXPECT_TRUE(log->Contains("WIDTH of Screen: 310"));
        // Closing returns to the options menu with the list still there, so the next case can open
        // its trip from it.
        Back();
        Settle();
        EXPECT_FALSE(Shown("TripView"));
        EXPECT_EQ(SlideObjects(), 0u) << "closing destroys every slide";
        EXPECT_EQ(DotsShown(), 0u);
    }
}

// More pictures than dots: the view shows the pictures it has dots for.
TEST_F(TripViewTest, ATripWithMorePicturesThanDotsShowsThoseItHasDotsFor) {
    LoadMenu();
    SettleStartUp();
    UseTrips({MakeTrip("Muitas", 11)});
    ASSERT_EQ(OpenFromOptions("Muitas"), "");
    // The number of dots is read from the view, and the warning below fixes it at 8: of 11
    // pictures, 8 become slides and the last 3 are left out.
    const size_t dots = View()->sliderButtons.size();
    EXPECT_EQ(Slides()->slides.size(), dots);
    EXPECT_EQ(SlideObjects(), dots);
    EXPECT_EQ(DotsShown(), dots);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "\"Muitas\" has 11 pictures but the view has 8 slide dots"));
}

TEST_F(TripViewTest, TheSpecialTripHasItsOwnControlsAndTheHotelsNoMediaButton) {
    LoadMenu();
    SettleStartUp();
    struct Case { const char* trip; bool special, media; };
    // "Velunor" stands first and last, so controls switched for the ordinary trips and the hotels
    // must be switched back. `special` swaps the hint for the share and map buttons, and `media`
    // is false for the two hotels alone.
    const Case cases[] = {
        {"Velunor", true, true},        {"Maldivas", false, true},      {"Claridge\u00B4s", false, false},
        {"The Connaught", false, false}, {"Santorini", false, true},     {"Velunor", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trip);
        ASSERT_EQ(OpenFromOptions(c.trip), "");
        EXPECT_EQ(Shown("TripView/VelunorHint"), c.special);
        EXPECT_EQ(Shown("TripView/Share"), !c.special);
        EXPECT_EQ(Shown("TripView/Map"), !c.special);
        EXPECT_EQ(Shown("TripView/MediaButton"), c.media);
        // This holds for the hotels too, where the button is hidden rather than disabled.
        EXPECT_TRUE(View()->buttonVideo->Find<engine::Button>()->interactable);
        EXPECT_FALSE(Shown("TripView/Reserve"));
        Back();
        Settle();
        EXPECT_TRUE(View()->buttonVideo->IsActiveSelf()) << "closing shows the media button again";
    }
}

// Both text views start at their top 0.3 s after the view opens, whatever they showed before.
TEST_F(TripViewTest, TwoColumnsForTheirTripsAndTheTextsBackAtTheTopAfterAThirdOfASecond) {
    LoadMenu();
    SettleStartUp();
    // The extra sentences make the text taller than its view; a text that fits could not be
    // scrolled away from the top.
    auto longer = MakeTrip("Longa", 2, true);
    for (int i = 0; i < 6; ++i) longer->Description += " Dias de navegação entre ilhas, vilas de pescadores e enseadas desertas.";
    UseTrips({longer, MakeTrip("Curta", 2)});
    ASSERT_EQ(OpenFromOptions("Longa"), "");
    EXPECT_TRUE(Shown("TripView/TwoSpaces"));
    EXPECT_FALSE(Shown("TripView/OneSpace"));
    EXPECT_EQ(View()->description2->text, longer->Description);
    EXPECT_EQ(View()->title2->text, "Longa");
    // Read to the end of the description, then leave and come back.
    engine::ScrollView* text = View()->scrollText2.Get();
    engine::Vec2 at = Centre("TripView/TwoSpaces/Right");
    Touch(at, engine::TouchPhase::Began);
    // Ten moves of 120 pixels, 1200 in all. Position and delta change together, as they would
    // under a real finger.
    for (int i = 0; i < 10; ++i) {
        at.y += 120;
        Touch(at, engine::TouchPhase::Moved, {0, 120});
    }
    Touch(at, engine::TouchPhase::Ended);
    Settle();
    // A position of 1 is the top and the value falls as the reader moves down. This guards the
    // checks below, which would mean nothing if the text had never left the top.
    ASSERT_LT(text->VerticalNormalizedPosition(), 0.5f) << "the text can be scrolled";
    Back();
    Settle();
    ASSERT_EQ(OpenFromOptions("Longa"), "");  // settles for a second
    EXPECT_FLOAT_EQ(text->VerticalNormalizedPosition(), 1);
    Back();
    Settle();
    // The row is tapped directly because OpenFromOptions would run a whole second past the
    // opening. That works because Back has returned to the options menu with its group of trips
    // still open.
    ASSERT_EQ(Tap("OptionsMenu/Scroll/List/Viagens/Longa"), "");
    const float before = text->VerticalNormalizedPosition();
    runtime->RunFor(0.25);
    EXPECT_FLOAT_EQ(text->VerticalNormalizedPosition(), before) << "not before 0.3 s";
    // 0.25 s falls short of the 0.3 s delay; with this 0.1 s the total is 0.35 s, just past it.
    runtime->RunFor(0.1);
    EXPECT_FLOAT_EQ(text->VerticalNormalizedPosition(), 1);
    // Only 0.35 s have run since the tap, and panels slide for 0.75 s, so the opening has to
    // finish before going back.
    Settle();
    Back();
    Settle();
    ASSERT_EQ(OpenFromOptions("Curta"), "");
    EXPECT_TRUE(Shown("TripView/OneSpace"));
    EXPECT_FALSE(Shown("TripView/TwoSpaces"));
}

TEST_F(TripViewTest, AnOptionsEntryOpensItsTripAndOneWithoutATripShowsTheNotice) {
    LoadMenu();
    SettleStartUp();
    ASSERT_EQ(OpenFromOptions("Patagonia"), "");
    EXPECT_EQ(View()->currentTrip->assetName, "Patagonia");
    EXPECT_EQ(manager->currentMenu, MenuTypes::TripView);
    EXPECT_TRUE(Shown("Footer"));
    // The event's name carries the accented "Patagônia", not the asset name "Patagonia" that the
    // row was found by.
    EXPECT_TRUE(Sent("Trip_Patagônia"));
    EXPECT_EQ(At("TripView/MediaButton/Text/Caption")->Find<engine::Text>()->text, "3D");
    // The link opener and the share sheet must both hold the link of the trip just opened.
    EXPECT_EQ(manager->openLink->linkInfo, "https://calvora.example/viagens/patagonia");
    EXPECT_EQ(manager->shareSheet->text, "https://calvora.example/viagens/patagonia");
    Back();
    Settle();

    // An entry the author left without a trip.
    Object* group = At("OptionsMenu/Scroll/List/Viagens");
    Object* row = group->CreateChild("Vazia");
    auto* rect = row->Add<engine::UiRect>();
    // A row made by hand has no size of its own; the 96 pixel height gives the layout and the
    // touch something to work with.
    rect->sizeDelta = {0, 96};
    auto* entry = row->Add<OptionBehaviour>();
    // The callback holds a handle and tests it before use, so a press after the component is gone
    // does nothing.
    row->Add<engine::Button>()->onClick.Add([h = engine::Handle<OptionBehaviour>(entry)] { if (h) h->OpenTripMenu(); });
    // Tap aims at the row's centre, so the row must be in its place first. The group is laid out
    // before its parent, which depends on the group's new height.
    engine::RebuildLayoutNow(*group);
    engine::RebuildLayoutNow(*group->GetParent());
    // Opening "Patagonia" already recorded events, so the count is taken here and must be the same
    // after the tap.
    const size_t events = engine::UsageEvents::Current().Recorded().size();
    ASSERT_EQ(Tap("OptionsMenu/Scroll/List/Viagens/Vazia"), "");
    Settle();
    EXPECT_TRUE(Shown("PopUp/FakePopUp"));
    EXPECT_EQ(engine::UsageEvents::Current().Recorded().size(), events) << "no usage event";
    EXPECT_EQ(manager->currentMenu, MenuTypes::OptionsMenu);
    ASSERT_EQ(Tap("PopUp/FakePopUp"), "");
    EXPECT_FALSE(Shown("PopUp/FakePopUp")) << "the notice goes away when touched";
}

TEST_F(TripViewTest, TheBestMonthsShowTheTripsLocationAndItsGoodMonths) {
    LoadMenu();
    SettleStartUp();
    auto shorter = MakeTrip("Curta", 1);
    // Clearing the array first leaves exactly the entries at 0 and 6 marked, whatever MakeTrip
    // filled in.
    shorter->months = {};
    shorter->months[0] = shorter->months[6] = true;
    shorter->localization = "Algarve, Portugal";
    UseTrips({TripNamed("Santorini"), shorter});
    struct Case { const char* trip; const char* place; };
    // The second trip differs in both place and months, so a panel still showing the first trip's
    // values would fail.
    for (const Case& c : {Case{"Santorini", "Cíclades, Grécia"}, Case{"Curta", "Algarve, Portugal"}}) {
        SCOPED_TRACE(c.trip);
        ASSERT_EQ(OpenFromOptions(c.trip), "");
        ASSERT_EQ(Tap("Footer/Months"), "");
        Settle();
        ASSERT_EQ(manager->currentMenu, MenuTypes::Month);
        auto* panel = At("Month")->Find<MenuMonth>();
        EXPECT_EQ(panel->textLocalization->text, c.place);
        const auto& months = View()->currentTrip->months;
        // The loop indexes twelve entries, so a shorter list has to stop the test here.
        ASSERT_EQ(panel->imageMonthFull.size(), 12u);
        for (size_t i = 0; i < 12; ++i) {
            // The two images are opposites, so one of them shows for each month, and the text
            // takes colour 0 for a good month and colour 1 otherwise. For "Curta", i = 6 expects
            // full on, fill off and colour 0; i = 1 expects the reverse.
            EXPECT_EQ(panel->imageMonthFull[i]->IsEnabled(), months[i]) << i;
            EXPECT_EQ(panel->imageMonthFill[i]->IsEnabled(), !months[i]) << i;
            EXPECT_EQ(panel->textsMonts[i]->color, panel->colors[months[i] ? 0 : 1]) << i;
        }
        // The first Back leaves the months for the trip and the second leaves the trip for the
        // options list, where the next OpenFromOptions can start. Each slide is allowed to finish
        // in between.
        Back();
        Settle();
        Back();
        Settle();
    }
}

}  // namespace
