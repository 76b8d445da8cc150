/*
 * Tests the list of alerts and the slide of the blog panel. For the list, a scene is built with a
 * trip manager holding the alerts and a menu that makes a row for each; the tests then add rows by
 * hand and compare all rows as plain strings. For the slide, a single object is moved out and
 * back, and its position is read once each movement has had time to end.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/VerticalLayout.h"
#include "news/AlertTemplate.h"
#include "news/NewsMenu.h"
#include "tests/support/TestRuntime.h"
#include "trips/TripManager.h"

using engine::Object;

namespace {

// The date is a plain number of days, which the alert prints as the trip's age; it may have a
// fraction.
std::shared_ptr<Trip> MakeTrip(const std::string& destination, double days) {
    auto trip = std::make_shared<Trip>();
    trip->assetName = destination;
    trip->Destination = destination;
    trip->Date = days;
    return trip;
}

// The row template: the menu writes to the two texts through the AlertTemplate fields. The fixed
// height of 100 is what makes the order of the rows visible in their positions.
void Row(Object& row) {
    row.Add<engine::UiRect>()->sizeDelta = {600, 100};
    auto* fields = row.Add<AlertTemplate>();
    fields->description = row.CreateChild("d")->Add<engine::Text>();
    fields->timeSpace = row.CreateChild("t")->Add<engine::Text>();
}

}  // namespace

class NewsMenuTest : public velunor_test::RuntimeTest {
protected:
    NewsMenu* Load(std::vector<std::shared_ptr<Trip>> alerts) {
        LoadScene("Menu", [alerts](engine::Scene& s) {
            // The alerts are in the manager before the menu is created, so the menu finds them
            // when it fills its list.
            s.CreateRoot("Trips")->Add<TripManager>()->tripsToAlert = alerts;
            Object* list = s.CreateRoot("Alerts");
            list->Add<engine::UiRect>()->sizeDelta = {600, 0};
            list->Add<engine::VerticalLayout>()->fitHeight = true;
            auto* news = list->Add<NewsMenu>();
            news->alertTemplate = Row;
            news->t = list;
        });
        return runtime->GetScenes().Active()->FindPath("Alerts")->Find<NewsMenu>();
    }
    // Joins each row's two texts with " / ", so an empty time leaves a trailing "/ ". Each child
    // must come from Row, as its AlertTemplate is used untested.
    static std::vector<std::string> Rows(NewsMenu& news) {
        std::vector<std::string> out;
        for (size_t i = 0; i < news.t->ChildCount(); ++i) {
            auto* row = news.t->Child(i)->Find<AlertTemplate>();
            out.push_back(row->description->text + " / " + row->timeSpace->text);
        }
        return out;
    }
};

// Numbers use a decimal comma and whole ones show no fraction: 2.5 gives "2,5" and 3 gives "3".
// Markup in an added row stays as written.
TEST_F(NewsMenuTest, TripAlertsComeFirstWithTheirAgeInTheCulturesNumbersThenAddedRows) {
    NewsMenu* news = Load({MakeTrip("Paris", 3), MakeTrip("Lisboa", 2.5)});
    news->AddNew("<b>Bem-vindo</b>", "");
    news->AddNew("Segundo", "agora");
    const std::vector<std::string> expected = {"Paris é uma otima viagem / Há 3 dias atrás",
                                               "Lisboa é uma otima viagem / Há 2,5 dias atrás", "<b>Bem-vindo</b> / ",
                                               "Segundo / agora"};
    EXPECT_EQ(Rows(*news), expected);
    // The layout was rebuilt at once: the second row sits below the first.
    EXPECT_LT(news->t->Child(1)->WorldPosition().y, news->t->Child(0)->WorldPosition().y);
}

TEST_F(NewsMenuTest, NoTripAlertsStillListsAddedRows) {
    NewsMenu* news = Load({});
    EXPECT_TRUE(Rows(*news).empty());
    news->AddNew("Olá", "");
    EXPECT_EQ(Rows(*news), std::vector<std::string>{"Olá / "});
}

TEST_F(NewsMenuTest, BlogSlideGoesOutByTheScreenWidthAndBackToHalfOfIt) {
    // The odd width shows the rounding: half of 1081 is expected as 540, not 540.5.
    runtime->GetScreen().SetNativeSize(1081, 1920);
    engine::Scene& s = LoadScene("Blog", [](engine::Scene& s) {
        Object* o = s.CreateRoot("blog");
        o->localPosition = {10, 20, 30};
        o->Add<BlogTweenAnim>();
    });
    Object* blog = s.FindPath("blog");
    auto* anim = blog->Find<BlogTweenAnim>();
    // The frame lets the component start and record where the object stands.
    runtime->Frame();
    EXPECT_EQ(anim->startingPos, (engine::Vec3{10, 20, 30}));
    anim->TakeOut();
    runtime->RunFor(1.0);
    EXPECT_FLOAT_EQ(blog->WorldPosition().x, -1081);
    // Coming in does not return to the starting x of 10, but y and z must still be those of the
    // start.
    anim->BringIn();
    runtime->RunFor(1.0);
    EXPECT_FLOAT_EQ(blog->WorldPosition().x, 540);
    EXPECT_FLOAT_EQ(blog->WorldPosition().y, 20);
    EXPECT_FLOAT_EQ(blog->WorldPosition().z, 30);
}
