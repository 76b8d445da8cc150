#include <gtest/gtest.h>

#include <optional>

#include "engine/Settings.h"
#include "engine/Utf16.h"
#include "net/BlogRecords.h"
#include "net/InstagramRecords.h"
#include "net/WebAPI.h"
#include "tests/net/NetTestSupport.h"

using namespace velunor_test;
using net::WebAPI;

namespace {

// The outcome of one GetINews call. calls counts how often the callback ran, so a missing or a
// repeated callback both show.
struct Feed {
    std::vector<std::shared_ptr<INews>> items;
    bool success = false;
    int calls = 0;
    size_t Count(NewsType type) const {
        return size_t(std::count_if(items.begin(), items.end(), [&](const auto& i) { return i->GetNewsType() == type; }));
    }
};

// Quotes and escapes a text as a JSON string, so a body that is itself JSON can be nested inside a
// fault.
std::string Json(const std::string& text) { return boost::json::serialize(boost::json::value(text)); }

// Two digits per byte, high half first: E9 becomes "e9". The loop variable must be unsigned, since
// a negative char would index outside the digits.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) hex += digits[c >> 4], hex += digits[c & 15];
    return hex;
}

class NewsFeedTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        LoadScene("Main");
        api = WebAPI::Instance();
        ASSERT_NE(api, nullptr);
    }

    Feed GetNews() {
        // Shared with the callback, so an answer that arrives after the wait has timed out still
        // writes to living memory and not to a finished stack frame.
        auto feed = std::make_shared<Feed>();
        api->GetINews([feed](std::vector<std::shared_ptr<INews>> items, bool success) {
            feed->items = std::move(items), feed->success = success, ++feed->calls;
        });
        EXPECT_EQ(feed->calls, 0) << "called back during the call";
        EXPECT_TRUE(RunUntil([&] { return feed->calls > 0; }));
        // A few more frames give a wrong second callback the chance to show up before the count is
        // checked.
        runtime->RunFrames(3);
        EXPECT_EQ(feed->calls, 1);
        return *feed;
    }
    static void Answer(const std::string& route, const std::string& body) {
        AddFault(R"({"route":")" + route + R"(","body":)" + Json(body) + "}");
    }

    engine::Settings& settings() { return engine::Settings::Current(); }
    WebAPI* api = nullptr;
};

constexpr const char* kPosts = "/wp-json/wp/v2/posts";
// Shorter than the path that is really asked for, /v1/users/self/media/recent; a fault set on this
// beginning covers it as well.
constexpr const char* kPhotos = "/v1/users/";

}  // namespace

TEST_F(NewsFeedTest, BothFeedsMergedAndKeptAsStoredCopies) {
    const Feed feed = GetNews();
    EXPECT_TRUE(feed.success);
    EXPECT_EQ(feed.Count(NewsType::BLOG_POST), 10u) << "the blog's default page";
    EXPECT_EQ(feed.Count(NewsType::INSTAGRAM_POST), 30u);
    // Latest first across both feeds; equal dates are allowed.
    for (size_t i = 1; i < feed.items.size(); ++i) EXPECT_GE(feed.items[i - 1]->GetDate(), feed.items[i]->GetDate()) << i;

    net::BlogData stored;
    ASSERT_TRUE(net::FromJson(settings().ReadText("blog_data"), stored));
    ASSERT_EQ(stored.data.size(), 10u);
    EXPECT_EQ(settings().ReadText("blog_data").find("_links"), std::string::npos) << "written without links";
    EXPECT_EQ(stored.data[0].title.rendered, "Maldivas: o luxo de acordar sobre o mar");
    net::InstagramData photos;
    ASSERT_TRUE(net::FromJson(settings().ReadText("instagram_data"), photos));
    EXPECT_EQ(photos.data.size(), 30u);
    // The two copies are kept differently: the posts are written anew from their records, which
    // drops the links, while the photo answer is stored as it came, with keys the records do not
    // hold.
    EXPECT_NE(settings().ReadText("instagram_data").find("\"pagination\""), std::string::npos) << "the answer as received";
}

TEST_F(NewsFeedTest, TheTwoFetchesRunOneAfterTheOther) {
    // With 300 ms of delay on the blog, fetches running side by side would log the photo request
    // first.
    AddFault(R"({"route":"/wp-json/wp/v2/posts","delay_ms":300})");
    GetNews();
    const std::string output = server->Output();
    // Searches from the end, because the server and its output are shared with the tests that ran
    // before.
    const size_t posts = output.rfind("GET /wp-json/wp/v2/posts 200"), photos = output.rfind("GET /v1/users/self/media/recent 200");
    ASSERT_NE(posts, std::string::npos);
    ASSERT_NE(photos, std::string::npos);
    EXPECT_LT(posts, photos) << "the photo feed is asked only after the slow blog answered";
}

TEST_F(NewsFeedTest, AFailedFeedComesFromItsStoredCopyAndTheOtherIsReplaced) {
    GetNews();
    const std::string blogBefore = settings().ReadText("blog_data");

    AddFault(R"({"route":"/wp-json/wp/v2/posts","status":500})");
    const std::string newPhotos =
        R"({"data":[{"id":"9","created_time":"1797881400","caption":{"text":"Nova foto"},"link":"http://x/"}],"meta":{"code":200}})";
    Answer(kPhotos, newPhotos);
    const Feed feed = GetNews();
    // One failed feed is enough to clear the success flag, yet the items are still delivered: ten
    // stored posts and the one new photo. Callers must not take false to mean an empty list.
    EXPECT_FALSE(feed.success);
    EXPECT_EQ(feed.Count(NewsType::BLOG_POST), 10u) << "the stored posts";
    ASSERT_EQ(feed.Count(NewsType::INSTAGRAM_POST), 1u);
    EXPECT_EQ(settings().ReadText("instagram_data"), newPhotos);
    EXPECT_EQ(settings().ReadText("blog_data"), blogBefore);
    const auto post = std::find_if(feed.items.begin(), feed.items.end(),
                                   [](const auto& i) { return i->GetNewsType() == NewsType::BLOG_POST; });
    EXPECT_FALSE((*post)->GetDescription().empty());

    // The photo feed down too: both copies.
    AddFault(R"({"route":"/v1/users/","status":503})");
    // The blog fault from above has no "times" limit and is still active, so now both requests
    // fail. The 11 items are the ten stored posts and the single photo stored by the previous
    // call.
    const Feed offline = GetNews();
    EXPECT_FALSE(offline.success);
    EXPECT_EQ(offline.items.size(), 11u);
}

TEST_F(NewsFeedTest, WithoutStoredCopiesAFailedFeedIsEmpty) {
    AddFault(R"({"route":"/wp-json/wp/v2/posts","status":500})");
    Feed feed = GetNews();
    EXPECT_FALSE(feed.success);
    EXPECT_EQ(feed.Count(NewsType::BLOG_POST), 0u);
    EXPECT_EQ(feed.Count(NewsType::INSTAGRAM_POST), 30u);
    // A failure must not leave an empty copy behind, which a later call could take for a real one.
    EXPECT_FALSE(settings().Contains("blog_data"));

    // An answer that reports success but is no list of posts fails as well.
    Answer(kPosts, R"({"posts":[]})");
    AddFault(R"({"route":"/v1/users/","status":500})");
    // The call above succeeded for the photos and stored them; without this they would come back
    // as the stored copy and the list would not be empty.
    settings().Erase("instagram_data");
    feed = GetNews();
    EXPECT_FALSE(feed.success);
    EXPECT_TRUE(feed.items.empty());
    EXPECT_FALSE(settings().Contains("blog_data"));
}

TEST_F(NewsFeedTest, EmptyFeedsAreASuccessAndReplaceTheCopies) {
    // Fills both copies first, so the empty answers below have something to replace. An empty feed
    // is a valid answer and must not bring the old items back.
    GetNews();
    Answer(kPosts, "[]");
    Answer(kPhotos, R"({"data":[]})");
    const Feed feed = GetNews();
    EXPECT_TRUE(feed.success);
    EXPECT_TRUE(feed.items.empty());
    // The site sent a bare "[]", but the blog copy is stored in its wrapped form.
    EXPECT_EQ(settings().ReadText("blog_data"), R"({"data":[]})");
    EXPECT_EQ(settings().ReadText("instagram_data"), R"({"data":[]})");
}

TEST_F(NewsFeedTest, InvalidUtf8AndHalfSurrogatesAreRepairedNotLost) {
    // A caption with a byte that is no UTF-8 and one cut in the middle of an emoji.
    const std::string photos = std::string(R"({"data":[{"id":"1","created_time":1797881400,"caption":{"text":"Caf)") +
                               "\xE9" + R"( \ud83c fim"}}]})";
    const std::string posts = std::string(R"([{"id":1,"content":{"rendered":"<p>Ol)") + "\xFF" + R"(</p>"}}])";
    // Sent as hex because the broken byte could not stand in the fault's own JSON text.
    AddFault(R"({"route":"/v1/users/","body_hex":")" + Hex(photos) + "\"}");
    AddFault(R"({"route":"/wp-json/wp/v2/posts","body_hex":")" + Hex(posts) + "\"}");
    const Feed feed = GetNews();
    EXPECT_TRUE(feed.success);
    ASSERT_EQ(feed.items.size(), 2u);
    for (const auto& item : feed.items) {
        const std::string text = item->GetDescription();
        EXPECT_TRUE(engine::IsValidUtf8(text)) << text;
        // U+FFFD is the replacement character, which takes the place of each part that cannot be
        // read while the rest of the text survives.
        EXPECT_NE(text.find("\uFFFD"), std::string::npos) << text;
    }
    EXPECT_TRUE(engine::IsValidUtf8(settings().ReadText("instagram_data")));
    EXPECT_NE(settings().ReadText("instagram_data").find("Caf\uFFFD \\ufffd fim"), std::string::npos);
    EXPECT_NE(settings().ReadText("blog_data").find("Ol\uFFFD"), std::string::npos);
}
