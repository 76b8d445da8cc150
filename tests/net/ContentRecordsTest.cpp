#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "net/BlogRecords.h"
#include "net/InstagramRecords.h"
#include "net/LeadRecords.h"

using namespace net;

TEST(ContentRecords, PostDefaultsLinksAndUndeclaredKeys) {
    PostData post;
    ASSERT_TRUE(FromJson(R"({"id":7,"title":{"rendered":"<b>T</b>"},"unknown":[1,{"x":2}],
        "_links":{"wp:featuredmedia":[{"href":"http://h/media/9","embeddable":true}],
                  "featuredmedia":[{"href":"ignored"}],"predecessor-version":[{"count":2,"href":"v"}]}})", post));
    EXPECT_EQ(post.id, 7);
    EXPECT_TRUE(post.HaveImage);
    EXPECT_EQ(post.title.rendered, "<b>T</b>");
    ASSERT_EQ(post._links.featuredmedia.size(), 1u);
    EXPECT_EQ(post._links.featuredmedia[0].href, "http://h/media/9");
    EXPECT_EQ(post._links.featuredmedia[0].count, 0);
    ASSERT_EQ(post._links.versionpredecessor.size(), 1u);
    EXPECT_EQ(post._links.versionpredecessor[0].count, 2);

    PostData noImage;
    ASSERT_TRUE(FromJson(R"({"HaveImage":false,"template":"wide"})", noImage));
    EXPECT_FALSE(noImage.HaveImage);
    EXPECT_EQ(noImage.template_, "wide");
}

TEST(ContentRecords, BlogDataRoundTripDropsLinksAndKeepsOrder) {
    BlogData blog;
    ASSERT_TRUE(BlogData::FromPostList(
        R"([{"link":"l","id":1,"date_gmt":"2026-01-02T03:04:05","sticky":true,"_links":{"self":[{"href":"s"}]},
            "content":{"rendered":"<p>é</p>"},"HaveImage":false},{"id":2}])", blog));
    ASSERT_EQ(blog.data.size(), 2u);
    auto text = ToJson(blog);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("_links"), std::string::npos);
    EXPECT_EQ(text->rfind(R"({"data":[{"id":1,"date":"","date_gmt":"2026-01-02T03:04:05",)", 0), 0u) << *text;
    EXPECT_LT(text->find("\"link\""), text->find("\"HaveImage\""));

    BlogData back;
    ASSERT_TRUE(FromJson(*text, back));
    ASSERT_EQ(back.data.size(), 2u);
    EXPECT_TRUE(back.data[0]._links.self.empty());
    EXPECT_EQ(back.data[0].content.rendered, "<p>é</p>");
    EXPECT_FALSE(back.data[0].HaveImage);
    EXPECT_TRUE(back.data[0].sticky);
    EXPECT_TRUE(back.data[1].HaveImage);
    EXPECT_EQ(ToJson(back), text);
}

TEST(ContentRecords, FailedReadsLeaveTheTargetUnchanged) {
    struct Case { const char* json; const char* why; };
    const Case cases[] = {
        {R"({"data":[]})", "an object where a list is expected"},
        {"not json", "not JSON"},
        {R"([{"id":"7"}])", "a text where a number is expected"},
        {R"([{"id":2147483648}])", "a number over 32 bits"},
        {R"([{"id":-2147483649}])", "a number under 32 bits"},
        {R"([{"id":1.5}])", "a fraction"},
        {R"([{"sticky":1}])", "a number where a flag is expected"},
        {"[{\"slug\":\"\xC3\x28\"}]", "invalid UTF-8"},
    };
    for (const auto& c : cases) {
        BlogData blog;
        blog.data.resize(3);
        std::string error;
        EXPECT_FALSE(BlogData::FromPostList(c.json, blog, &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
        EXPECT_EQ(blog.data.size(), 3u) << c.why;
    }
    std::vector<LeedData> leads(1);
    EXPECT_FALSE(FromJson(R"({"id":1})", leads));
    EXPECT_TRUE(FromJson("[]", leads));
    EXPECT_TRUE(leads.empty());
    PostData edge;
    EXPECT_TRUE(FromJson(R"({"id":-2147483648,"author":2147483647})", edge));
    EXPECT_EQ(edge.id, INT32_MIN);
}

TEST(ContentRecords, InvalidTextIsNeverWritten) {
    BlogData blog;
    blog.data.emplace_back().slug = "\xFF\xFE";
    EXPECT_FALSE(ToJson(blog));
}

TEST(ContentRecords, PhotoFeedReadsDataOnlyAndTextTimes) {
    InstagramData feed;
    ASSERT_TRUE(FromJson(R"({"pagination":{},"meta":{"code":200},"data":[{"id":"p1","created_time":"1797881400",
        "caption":{"text":"Bom dia","from":{"username":"calvora"}},
        "images":{"standard_resolution":{"width":640,"height":640,"url":"http://h/p1.jpg"}}}]})", feed));
    ASSERT_EQ(feed.data.size(), 1u);
    EXPECT_EQ(feed.data[0].created_time, 1797881400);
    EXPECT_EQ(feed.data[0].caption.text, "Bom dia");
    EXPECT_EQ(feed.data[0].caption.from.username, "calvora");
    EXPECT_EQ(feed.data[0].images.standard_resolution.width, 640);
    EXPECT_FALSE(FromJson(R"({"data":[{"created_time":"99999999999"}]})", feed));
    EXPECT_FALSE(FromJson(R"({"data":[{"created_time":"12a"}]})", feed));
}

TEST(ContentRecords, TripIdListsAndArrayHelper) {
    EXPECT_EQ(JoinTripIds({2, 3}), "2,3");
    EXPECT_EQ(JoinTripIds({7}), "7");
    EXPECT_EQ(JoinTripIds({}), "");

    std::vector<TripData> trips(2);
    trips[0].id = 4, trips[0].name = "Maldivas";
    auto text = JsonHelper::arrayToJson(trips);
    ASSERT_TRUE(text);
    auto back = JsonHelper::getJsonArray<TripData>(*text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].name, "Maldivas");
    EXPECT_FALSE(JsonHelper::getJsonArray<TripData>("[]"));
}
