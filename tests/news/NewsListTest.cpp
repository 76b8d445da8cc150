// The news list: pages, reloads, the retry item, the scroll thresholds, the item's texts,
// link, picture and age label. The feed comes from the stand-in content server.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/ui/AspectFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiHitTest.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScaler.h"
#include "engine/ui/VerticalLayout.h"
#include "net/WebAPI.h"
#include "news/INewsButton.h"
#include "news/INewsController.h"
#include "tests/net/NetTestSupport.h"

using namespace std::chrono;
using engine::Handle;
using engine::Object;
using velunor_test::NetTest;

namespace {

// A news item of any kind and contents, with no picture.
struct TestNews : INews {
    NewsType type = NewsType::BLOG_POST;
    std::string description, url;
    // Starts at the epoch, so a test that cares about the age must set it.
    local_seconds date{};
    local_seconds GetDate() const override { return date; }
    // Does nothing, so placing such an item asks for no picture and leaves the row's height alone.
    void SetTexture(Handle<engine::RawImage>) const override {}
    std::string GetTitle() const override { return "Teste"; }
    std::string GetDescription() const override { return description; }
    NewsType GetNewsType() const override { return type; }
    std::string GetURL() const override { return url; }
};

// Anchored to the parent's top edge and stretched over its width: with a sizeDelta.x of 0 the
// width is the parent's own, and only the height is fixed.
Object* Node(Object* parent, const std::string& name, float height) {
    Object* o = parent->CreateChild(name);
    auto* rect = o->Add<engine::UiRect>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {0, height};
    return o;
}

// Stands in for the item's template: builds the tree and fills the fields that Setup writes to.
// The description object carries both the text and the button, so a tap on the text itself toggles
// its length.
void BuildItem(Object& item) {
    auto* rect = item.Add<engine::UiRect>();
    rect->anchorMin = {0, 1}, rect->anchorMax = {1, 1}, rect->pivot = {0.5f, 1}, rect->sizeDelta = {0, 300};
    item.Add<engine::VerticalLayout>()->fitHeight = true;
    auto* fields = item.Add<INewsButton>();
    fields->blogIcon = {"icons/blog.png"};
    fields->instagramIcon = {"icons/photo.png"};
    fields->icon = Node(&item, "Icon", 40)->Add<engine::Image>();
    fields->title = Node(&item, "Title", 40)->Add<engine::Text>();
    Object* description = Node(&item, "Description", 40);
    fields->description = description->Add<engine::Text>();
    fields->buttonText = description->Add<engine::Button>();
    // Its height of 0 is only a start: the fitter derives it from the width, so at ratio 2 a width
    // of 1080 gives 540. Pictures that load replace the ratio.
    Object* frame = Node(&item, "Frame", 0);
    auto* frameFit = frame->Add<engine::AspectFitter>();
    frameFit->mode = engine::AspectMode::WidthControlsHeight;
    frameFit->aspectRatio = 2;
    Object* picture = Node(frame, "Picture", 100);
    fields->rimg = picture->Add<engine::RawImage>();
    picture->Add<engine::AspectFitter>()->aspectRatio = 2;
    fields->date = Node(&item, "Date", 40)->Add<engine::Text>();
    Object* link = Node(&item, "Link", 60);
    // Starts hidden, so a link seen active in a test was switched on by Setup.
    link->Deactivate();
    fields->linkImage = link->Add<engine::Image>();
    fields->buttonLink = link->Add<engine::Button>();
}

// Has no INewsButton, so Item() must not be used on this row; its only control is the button that
// reloads.
void BuildRetry(Object& item) {
    auto* rect = item.Add<engine::UiRect>();
    rect->anchorMin = {0, 1}, rect->anchorMax = {1, 1}, rect->pivot = {0.5f, 1}, rect->sizeDelta = {0, 200};
    item.Add<engine::Button>();
}

// Builds the whole screen once per test and drives it as a user would. A test sets the feed or its
// faults first, then calls Open, and after each reload calls Loaded before it looks at the rows.
// Tests of a single item skip Open and use Place, so the list stays empty but for their own rows.
class NewsListTest : public NetTest {
protected:
    // A screen with the list in a scroll view, built but not yet shown.
    void SetUp() override {
        NetTest::SetUp();
        // The time label test reads the wall clock's count as local time, which holds only with no
        // offset between the two.
        runtime->GetPlatform().timeZone = "UTC";
        LoadScene("News", [this](engine::Scene& scene) {
            scene.CreateRoot("WebAPI")->Add<net::WebAPI>();
            scene.CreateRoot("Input")->Add<engine::UiInput>();
            Object* canvas = scene.CreateRoot("Canvas");
            canvas->Add<engine::Canvas>();
            canvas->Add<engine::UiRect>();
            auto* scaler = canvas->Add<engine::UiScaler>();
            scaler->mode = engine::UiScaleMode::ScaleWithScreen;
            scaler->referenceResolution = {1080, 1920};
            Object* view = canvas->CreateChild("Scroll");
            auto* viewRect = view->Add<engine::UiRect>();
            viewRect->anchorMin = {0, 0}, viewRect->anchorMax = {1, 1}, viewRect->sizeDelta = {0, 0};
            scroll = view->Add<engine::ScrollView>();
            Object* content = Node(view, "Content", 0);
            content->Add<engine::VerticalLayout>()->fitHeight = true;
            scroll->content = content->Find<engine::UiRect>();
            Object* loader = Node(canvas, "Loader", 50);
            loader->Deactivate();
            Object* holder = canvas->CreateChild("List");
            // Switched off before the controller is added, so nothing loads until Open. That
            // leaves room to set its fields here and the feed in the test.
            holder->Deactivate();
            list = holder->Add<INewsController>();
            list->newsItemTemplate = BuildItem;
            list->internetErrorItemTemplate = BuildRetry;
            list->newsListContent = content;
            list->loader = loader;
            // The handle is tested on each call because the scroll view could outlive the
            // controller; a bare pointer would then dangle.
            scroll->onValueChanged.Add(list->Id(), [h = Handle<INewsController>(list)](engine::Vec2 p) {
                if (h) h->OnScrolling(p);
            });
        });
    }

    // The feed: `posts` blog posts and `photos` photo posts.
    void FeedOf(int posts, int photos) {
        // The counts travel in the request addresses, so this must run before the load that is to
        // use them.
        auto* api = net::WebAPI::Instance();
        api->blogPostsEndPoint = "posts?per_page=" + std::to_string(posts);
        api->instagramURL = server->BaseUrl() + "/v1/users/self/media/recent?count=" + std::to_string(photos) +
                            "&access_token=" + server->InstagramToken();
    }
    // Shows the list (it starts and loads) and waits for the feed.
    void Open() {
        // The frame after activation lets the controller start and raise its refreshing flag.
        // Without it, Loaded could find the flag still down and return before anything was asked
        // for.
        list->GetObject().Activate();
        runtime->Frame();
        Loaded();
    }
    void Loaded() {
        // A failed assertion leaves only this helper, not the test, so after a timeout the test's
        // later checks still run and may fail too.
        ASSERT_TRUE(RunUntil([&] { return !list->refreshing; }));
        runtime->Frame();
    }
    Object* Content() { return list->newsListContent.Get(); }
    // Counts active rows only, while Item() indexes all children. The two agree as long as no
    // inactive child stands before an active one.
    size_t Listed() {
        size_t n = 0;
        for (size_t i = 0; i < Content()->ChildCount(); ++i) n += Content()->Child(i)->IsActiveSelf() ? 1 : 0;
        return n;
    }
    INewsButton* Item(size_t i) { return Content()->Child(i)->Find<INewsButton>(); }
    // One item placed from the template and set up with `news`.
    INewsButton* Place(std::shared_ptr<INews> news) {
        // Appends the row below those already there. The frame after Setup lays it out, so that
        // Tap finds it at its final place.
        Object* row = runtime->Instantiate(BuildItem, Content(), "NewsItem");
        auto* item = row->Find<INewsButton>();
        item->Setup(std::move(news), list);
        runtime->Frame();
        return item;
    }
    // A finger down on the object's centre and up again, through hit testing.
    bool Tap(Object& o) {
        const engine::UiBox box = engine::RectOf(o)->WorldRect();
        const engine::Vec2 centre{box.x + box.width / 2, box.y + box.height / 2};
        // Worked out before the touch is sent, since the tap may remove the object, as the retry
        // item's does. The result is true only if the object's own control is what the centre
        // hits; the touch is sent either way.
        const bool reached = engine::UiHitTest::Probe(runtime->GetScenes(), centre).control == o.Find<engine::UiControl>();
        runtime->GetInput().Queue({.id = 0, .position = centre, .phase = engine::TouchPhase::Began});
        // Press and release go in separate frames, so the input sees a finger down before it sees
        // it lifted.
        runtime->Frame();
        runtime->GetInput().Queue({.id = 0, .position = centre, .phase = engine::TouchPhase::Ended});
        runtime->Frame();
        return reached;
    }
    // A finger that pushes the list up by `pixels` and lets go.
    void Push(float pixels) {
        const engine::UiBox box = engine::RectOf(scroll->GetObject())->WorldRect();
        engine::Vec2 at{box.x + box.width / 2, box.y + box.height / 3};
        auto& input = runtime->GetInput();
        input.Queue({.id = 0, .position = at, .phase = engine::TouchPhase::Began});
        runtime->Frame();
        // The way is split into ten moves, one a frame, so that the view sees a drag and not a
        // jump: 120 pixels become ten steps of 12. The frames after the release let the list
        // settle.
        for (int i = 0; i < 10; ++i) {
            at.y += pixels / 10;
            input.Queue({.id = 0, .position = at, .delta = {0, pixels / 10}, .phase = engine::TouchPhase::Moved});
            runtime->Frame();
        }
        input.Queue({.id = 0, .position = at, .phase = engine::TouchPhase::Ended});
        runtime->RunFrames(30);
    }
    // Moves the list to the end of its content, once its pictures are in, and past it.
    void PushPastTheBottom() {
        // Pictures change the height of their rows. One that came in after the jump would move the
        // bottom away, and the push might no longer pass it.
        RunUntilQuiet();
        // 0 is the bottom and 1 the top, so pushing further makes the position negative, which is
        // what asks for the next page.
        scroll->SetVerticalNormalizedPosition(0);
        Push(120);
    }

    engine::ScrollView* scroll = nullptr;
    INewsController* list = nullptr;
};

}  // namespace

// The 25 items come as 10, 20 and 25 rows, with the page index counting from 0. A further push at
// the end must add no row and leave the index at 2. The rows hold the very same news objects as
// the list, in its order.
TEST_F(NewsListTest, PagesOfTenAreAppendedAsTheListIsPushedPastItsBottom) {
    FeedOf(5, 20);
    Open();
    ASSERT_EQ(list->iNewsList.size(), 25u);
    EXPECT_EQ(Listed(), 10u);
    for (size_t i = 0; i < Listed(); ++i) EXPECT_EQ(Item(i)->newData, list->iNewsList[i]) << i;
    PushPastTheBottom();
    EXPECT_EQ(Listed(), 20u);
    EXPECT_EQ(list->currentIndex, 1);
    PushPastTheBottom();
    EXPECT_EQ(Listed(), 25u);
    EXPECT_EQ(Item(24)->newData, list->iNewsList[24]);
    PushPastTheBottom();
    EXPECT_EQ(Listed(), 25u);
    EXPECT_EQ(list->currentIndex, 2);
}

// Ten items fill the first page exactly, so a next page would be empty and the index must stay at
// 0. Going back from page 0 is the other way to ask for a reload.
TEST_F(NewsListTest, TenItemsHaveNoNextPageAndPagingBackFromTheFirstReloads) {
    FeedOf(5, 5);
    Open();
    EXPECT_EQ(Listed(), 10u);
    list->ChangeListPage(true);
    EXPECT_EQ(Listed(), 10u);
    EXPECT_EQ(list->currentIndex, 0);

    const int asked = CountRequests("GET /wp-json/wp/v2/posts");
    list->ChangeListPage(false);
    EXPECT_TRUE(list->refreshing);
    EXPECT_TRUE(list->loader->IsActiveSelf());
    Loaded();
    EXPECT_FALSE(list->loader->IsActiveSelf());
    EXPECT_EQ(list->currentIndex, 0);
    EXPECT_EQ(Listed(), 10u) << "the list was cleared and its first page placed again";
    EXPECT_EQ(CountRequests("GET /wp-json/wp/v2/posts"), asked + 1);
}

// The nearest float to 1.002 lies slightly below it, so a comparison with the double 1.002 would
// miss 1.002f. The case made with nextafter is the next float down, which must not reload.
TEST_F(NewsListTest, TheScrollThresholdsAreSinglePrecisionAndInclusive) {
    FeedOf(5, 20);
    Open();
    const struct {
        float y;
        bool reloads;
        size_t listed;
    } cases[] = {
        {1.0019f, false, 10}, {std::nextafter(1.002f, 0.0f), false, 10}, {1.002f, true, 10}, {1.5f, true, 10},
        {-0.0019f, false, 10}, {-0.002f, false, 20}, {-0.5f, false, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        list->OnScrolling({0, c.y});
        EXPECT_EQ(list->refreshing, c.reloads);
        if (c.reloads) Loaded();
        EXPECT_EQ(Listed(), c.listed);
        // A case that paged leaves 20 rows; the reload brings back 10, which the next case takes
        // as its start.
        if (Listed() > 10) {
            list->Refresh();  // back to the first page
            Loaded();
        }
    }
}

// Three triggers overlap here: the list pulled above its top, a direct call and a scroll event
// past the threshold. Together they may cost only one request.
TEST_F(NewsListTest, AReloadUnderWayIsNotStartedAgain) {
    FeedOf(5, 5);
    Open();
    const int asked = CountRequests("GET /wp-json/wp/v2/posts");
    scroll->SetVerticalNormalizedPosition(1.05f);  // pulled past the top: it springs back over many frames
    list->Refresh();
    list->OnScrolling({0, 1.1f});
    Loaded();
    EXPECT_EQ(CountRequests("GET /wp-json/wp/v2/posts"), asked + 1);
}

TEST_F(NewsListTest, AnEmptyFeedShowsTheRetryItemOnceBelowWhatIsListed) {
    FeedOf(5, 5);
    Open();
    // Both sources must come back empty; items from either one would make the feed count as loaded
    // and clear the list.
    AddFault(R"({"route":"/wp-json/wp/v2/posts","body":"[]"})");
    AddFault(R"({"route":"/v1/users/","body":"{\"data\":[]}"})");
    list->Refresh();
    Loaded();
    // Ten items plus the retry row, which therefore is child 10.
    EXPECT_EQ(Listed(), 11u) << "the items stay, the retry item goes below them";
    ASSERT_TRUE(list->internetErrorItemObject);
    EXPECT_EQ(Content()->Child(10), list->internetErrorItemObject.Get());
    list->Refresh();
    Loaded();
    EXPECT_EQ(Listed(), 11u) << "made once while it lives";

    // Its button reloads; a feed with items removes it with the rest.
    httplib::Client(server->BaseUrl()).Delete("/__faults");
    // The retry item is the last row, so the list has to be at its bottom for the tap to reach it.
    scroll->SetVerticalNormalizedPosition(0);
    runtime->RunFrames(3);
    ASSERT_TRUE(Tap(*list->internetErrorItemObject));
    EXPECT_TRUE(list->refreshing);
    Loaded();
    EXPECT_EQ(Listed(), 10u);
    EXPECT_FALSE(list->internetErrorItemObject);
}

// The faults are set before Open because the first load is the one that must fail. With no items
// there is no page to turn, so neither direction may start a reload.
TEST_F(NewsListTest, WithNothingToListTheRetryItemComesAlone) {
    AddFault(R"({"route":"/wp-json/wp/v2/posts","status":500})");
    AddFault(R"({"route":"/v1/users/","status":500})");
    Open();
    EXPECT_TRUE(list->iNewsList.empty());
    EXPECT_EQ(Listed(), 1u);
    EXPECT_TRUE(list->internetErrorItemObject);
    list->ChangeListPage(true);
    list->ChangeListPage(false);
    EXPECT_FALSE(list->refreshing) << "paging does nothing on an empty list";
}

// The limit is 40 characters, and only a longer text is cut and marked with "...". A blog text
// keeps its punctuation when cut: the 40 end at "troca a", comma included. Each tap switches
// between the short and the whole text.
TEST_F(NewsListTest, ShortAndFullDescriptions) {
    auto blog = std::make_shared<TestNews>();
    blog->description = std::string(40, 'a');
    INewsButton* exact = Place(blog);
    EXPECT_EQ(exact->description->text, std::string(40, 'a')) << "exactly maxChars: whole, no \"...\"";

    auto longBlog = std::make_shared<TestNews>();
    longBlog->description = "Entre outubro e abril, Santorini troca as multidões por ruas tranquilas.";
    INewsButton* item = Place(longBlog);
    EXPECT_TRUE(item->isShowingShorterText);
    EXPECT_EQ(item->description->text, "Entre outubro e abril, Santorini troca a...");
    ASSERT_TRUE(Tap(item->description->GetObject()));
    EXPECT_FALSE(item->isShowingShorterText);
    EXPECT_EQ(item->description->text, longBlog->description);
    ASSERT_TRUE(Tap(item->description->GetObject()));
    EXPECT_EQ(item->description->text, "Entre outubro e abril, Santorini troca a...");

    // A photo caption: of its first 41 characters, punctuation, marks and emoji go.
    const struct {
        // The 41 are UTF-16 units, taken before anything is removed: in the first caption 25
        // letters and spaces, a space, 2 for the wave, a space and "Nossos clien" make 41.
        // Removing the wave leaves its two spaces side by side. Spaces at the start are trimmed,
        // so 41 of them leave just "...". A caption that fits is shown untouched, comma and all.
        std::string caption, shown;
    } photos[] = {
        {"Bom dia direto do paraíso 🌊 Nossos clientes acordando sobre a lagoa.", "Bom dia direto do paraíso  Nossos clien..."},
        {"O pôr do sol mais bonito do Índico, visto da varanda da villa.", "O pôr do sol mais bonito do Índico visto..."},
        {"Preço: R$ 5.000 + taxas (50% off!) — só hoje, até às 18h; corra!", "Preço R$ 5000 + taxas 50 off  só h..."},
        {"  espaço no início, e 1º lugar ², Ⅻ e ½ e ~^` na lista de 2027", "espaço no início e 1º lugar ² Ⅻ e ½ e..."},
        {std::string(41, ' ') + "fim", "..."},
        {"Curta demais, mas com vírgula", "Curta demais, mas com vírgula"},
    };
    for (const auto& c : photos) {
        auto photo = std::make_shared<TestNews>();
        photo->type = NewsType::INSTAGRAM_POST;
        photo->description = c.caption;
        EXPECT_EQ(Place(photo)->description->text, c.shown) << c.caption;
    }
}

TEST_F(NewsListTest, OnlyLinksThatBeginWithHttpAreOffered) {
    auto news = std::make_shared<TestNews>();
    // The white space in front is trimmed before the check and before opening, so the address that
    // opens begins at "http".
    news->url = "\r\nhttp://calvora.example/ola/";
    INewsButton* first = Place(news);
    ASSERT_TRUE(Tap(first->linkImage->GetObject()));
    EXPECT_TRUE(log->Contains("Abrindo link: http://calvora.example/ola/"));
    EXPECT_EQ(runtime->GetPlatform().OpenedUrls(), std::vector<std::string>{"http://calvora.example/ola/"});

    const struct {
        std::string url;
        bool offered;
    } cases[] = {
        {"", false}, {"http", false}, {" http ", false}, {"ftp://calvora.example/", false}, {"www.calvora.example", false},
        {"\r\nhttp://calvora.example/ola/", true}, {"https://calvora.example/", true}, {"httpx", true},
        {"HTTP://calvora.example/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto item = std::make_shared<TestNews>();
        item->url = c.url;
        INewsButton* placed = Place(item);
        EXPECT_EQ(placed->linkImage->GetObject().IsActiveSelf(), c.offered);
        // A refused link must have no listener either, not just a hidden object.
        EXPECT_EQ(placed->buttonLink->onClick.Count(), c.offered ? 1u : 0u);
    }
}

TEST_F(NewsListTest, TimeLabelsInPortuguese) {
    // Half a second past a whole second, so a span's fraction counts as the clock's does.
    const sys_seconds whole = sys_days{2026y / 12 / 24} + hours{18};
    runtime->GetPlatform().wallClock = [whole] { return whole + milliseconds{500}; };
    const local_seconds now{whole.time_since_epoch()};
    const struct {
        // A month is a flat 30 days and every division drops the rest: 400 / 30 gives 13, 89 / 30
        // gives 2, and 29 days stay days. Each label uses the largest unit that reaches 1. Seconds
        // have no singular form, and a date at or after the present gives "Publicado Agora".
        seconds span;
        const char* label;
    } cases[] = {
        {days{400}, "13 meses atrás"}, {days{90}, "3 meses atrás"}, {days{89}, "2 meses atrás"},
        {days{60}, "2 meses atrás"},   {days{59}, "1 mês atrás"},   {days{30}, "1 mês atrás"},
        {days{29}, "29 dias atrás"},   {days{2}, "2 dias atrás"},   {days{1} + hours{5}, "1 dia atrás"},
        {hours{23} + minutes{59}, "23 horas atrás"}, {hours{2}, "2 horas atrás"}, {hours{1} + minutes{59}, "1 hora atrás"},
        {minutes{2}, "2 minutos atrás"}, {minutes{1} + seconds{59}, "1 minuto atrás"}, {seconds{59}, "59 segundos atrás"},
        {seconds{1}, "1 segundos atrás"}, {seconds{0}, "Publicado Agora"}, {-seconds{1}, "Publicado Agora"},
        {-days{3}, "Publicado Agora"},
    };
    auto news = std::make_shared<TestNews>();
    // One item serves all the cases, since GetTimeSince takes the date as its argument.
    INewsButton* item = Place(news);
    for (const auto& c : cases) EXPECT_EQ(item->GetTimeSince(now - c.span), c.label) << c.span.count() << " s";
    // Shown on the item, which also logs its date.
    news->date = now - days{3};
    // Three days before 24 December is the 21st, logged with the day first.
    EXPECT_EQ(Place(news)->date->text, "3 dias atrás");
    EXPECT_TRUE(log->Contains("Date: 21/12/2026"));
}

TEST_F(NewsListTest, APictureFitsItsViewAndFrameAndAFailedOneKeepsTheLayout) {
    FeedOf(1, 3);
    Open();
    // The photo sent as 640 x 800 in the demo feed.
    INewsButton* portrait = nullptr;
    // Pictures arrive in no fixed order, so all rows are searched each time until one holds a
    // texture 800 high.
    ASSERT_TRUE(RunUntil([&] {
        for (size_t i = 0; i < Listed(); ++i)
            if (Item(i)->rimg->texture && Item(i)->rimg->texture->height == 800) portrait = Item(i);
        return portrait != nullptr;
    }));
    Object& frame = *portrait->rimg->GetObject().GetParent();
    // 640 / 800 = 0.8. The picture and its frame must both take the ratio: the frame sets the
    // height in the row, the picture its shape inside it.
    EXPECT_FLOAT_EQ(portrait->rimg->GetObject().Find<engine::AspectFitter>()->aspectRatio, 0.8f);
    EXPECT_FLOAT_EQ(frame.Find<engine::AspectFitter>()->aspectRatio, 0.8f);
    EXPECT_TRUE(log->Contains("AspectRatio: 0,8")) << "in the device's number form";
    const engine::Vec2 size = engine::RectOf(frame)->Size();
    EXPECT_NEAR(size.x / size.y, 0.8f, 0.01f) << "laid out again at once";

    // A photo whose picture fails: the placeholder, and the template's proportions.
    RunUntilQuiet();
    AddFault(R"({"route":"/media/photos/","status":404})");
    // The stored feed and the image files are removed, so that the reload has to ask for the
    // pictures again and meets the 404.
    engine::Settings::Current().Erase("instagram_data");
    for (const auto& entry : std::filesystem::directory_iterator(folder->path() / "images")) std::filesystem::remove(entry);
    list->Refresh();
    Loaded();
    ASSERT_TRUE(RunUntil([&] { return Item(0)->rimg->texture != nullptr; }));
    // The feed has a single blog post, so if the first row is not a photo, the second must be.
    INewsButton* failed = Item(0)->newData->GetNewsType() == NewsType::INSTAGRAM_POST ? Item(0) : Item(1);
    ASSERT_TRUE(RunUntil([&] { return failed->rimg->texture != nullptr; }));
    // The width tells the placeholder from the portrait photo, which is 640 wide. The frame's
    // ratio of 2 is the one from BuildItem, so the failed load did not change it.
    EXPECT_EQ(failed->rimg->texture->width, 800);
    EXPECT_FLOAT_EQ(failed->rimg->GetObject().GetParent()->Find<engine::AspectFitter>()->aspectRatio, 2.0f);
}
