/*
 * Checks how posts and photos present themselves as news items and how MergeNews orders them,
 * without any network. Post dates are taken as they stand, while photo times are seconds since
 * 1970 that are converted to the device's time zone. The merge compares these two wall clocks
 * directly, so its order depends on the zone set in the platform. Small helpers build records that
 * carry only a date and a text.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/Platform.h"
#include "net/BlogRecords.h"
#include "net/InstagramRecords.h"
#include "net/NewsDates.h"
#include "net/NewsFeed.h"
#include "tests/support/TestRuntime.h"

using namespace std::chrono;
using velunor_test::RuntimeTest;

namespace {

// Builds a wall-clock time that belongs to no time zone, the same type that GetDate is compared
// with.
local_seconds At(int y, unsigned mo, unsigned d, int h, int mi = 0, int s = 0) {
    return local_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

net::PostData Post(std::string dateGmt, std::string body = "<p>x</p>") {
    net::PostData post;
    post.date_gmt = std::move(dateGmt);
    post.content.rendered = std::move(body);
    return post;
}

net::InstagramPostData Photo(int64_t createdTime, std::string caption = "x") {
    net::InstagramPostData photo;
    // The record holds 32-bit seconds, so test dates must stay before the year 2038.
    photo.created_time = int32_t(createdTime);
    photo.caption.text = std::move(caption);
    return photo;
}

// Reads the wall clock as if it were UTC: the count since 1970 is then the Unix time of that
// moment.
int64_t Epoch(local_seconds utcWallClock) { return utcWallClock.time_since_epoch().count(); }

class NewsItemsTest : public RuntimeTest {};

}  // namespace

TEST(NewsDatesTest, PostDatesReadAsTheyStandAndUnreadableOnesAreUnknown) {
    // Seconds may be missing, and a fraction or a closing Z is dropped. An offset such as +02:00
    // makes the date unknown rather than being ignored or applied, and so do hour 24 and any text
    // after the date.
    const struct {
        const char* text;
        std::optional<local_seconds> date;
    } cases[] = {
        {"2026-12-18T13:20:00", At(2026, 12, 18, 13, 20)},
        {"2026-12-18 13:20:05", At(2026, 12, 18, 13, 20, 5)},
        {"2026-12-18T13:20", At(2026, 12, 18, 13, 20)},
        {"2026-12-18T13:20:00.123Z", At(2026, 12, 18, 13, 20)},
        {"2024-02-29T00:00:00", At(2024, 2, 29, 0)},
        {"", std::nullopt},
        {"2026-02-30T10:00:00", std::nullopt},   // no such day
        {"2026-12-18T24:00:00", std::nullopt},
        {"2026-12-18", std::nullopt},
        {"18/12/2026 13:20", std::nullopt},
        {"2026-12-18T13:20:00+02:00", std::nullopt},
        {"2026-12-18T13:20:00 junk", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(net::ReadPostDate(c.text), c.date) << c.text;
}

TEST_F(NewsItemsTest, BlogPostsAndPhotoPostsAsNewsItems) {
    net::PostData post = Post("2026-12-18T13:20:00", "<p>Olá</p>");
    post.excerpt.rendered = "<p>http://calvora.example/ola/</p>\n";
    EXPECT_EQ(post.GetTitle(), "Calvora");
    EXPECT_EQ(post.GetNewsType(), NewsType::BLOG_POST);
    // The text made from a paragraph starts with a line break of two characters, "\r\n", which the
    // description cuts off.
    EXPECT_EQ(post.GetDescription(), "Olá") << "no line break before it";
    // The address is taken from the excerpt with its tags removed. Here the line break in front
    // stays, so code that opens the address has to expect it.
    EXPECT_EQ(post.GetURL(), "\r\nhttp://calvora.example/ola/");
    EXPECT_EQ(post.GetDate(), At(2026, 12, 18, 13, 20));
    // Texts with fewer than two characters left must give an empty description and not cut past
    // their end.
    for (const char* shortBody : {"", "x", "<p></p>"}) EXPECT_EQ(Post("", shortBody).GetDescription(), "") << shortBody;
    // The entity is decoded first, giving "ab&c", and then the first two characters are removed.
    EXPECT_EQ(Post("", "ab&amp;c").GetDescription(), "&c") << "two characters go, whatever they are";
    EXPECT_EQ(Post("sem data").GetDate(), net::kUnknownNewsDate);

    net::InstagramPostData photo = Photo(0, "  Bom dia &amp; boa viagem 🌊\n ");
    photo.link = "http://calvora.example/p/abc/";
    EXPECT_EQ(photo.GetTitle(), "Instagram");
    EXPECT_EQ(photo.GetNewsType(), NewsType::INSTAGRAM_POST);
    EXPECT_EQ(photo.GetDescription(), "Bom dia & boa viagem 🌊");
    EXPECT_TRUE(log->Contains("Bom dia & boa viagem 🌊\n ")) << "the caption is logged before it is trimmed";
    EXPECT_EQ(photo.GetURL(), "http://calvora.example/p/abc/");
    EXPECT_EQ(Photo(0, "").GetDescription(), "");
}

TEST_F(NewsItemsTest, PhotoDatesAreTheDevicesWallClock) {
    runtime->GetPlatform().timeZone = "Etc/GMT+3";  // three hours west of UTC, all year
    // 12:00 UTC is 09:00 on this device. Names of the Etc/GMT kind carry the reverse sign, so +3
    // lies behind UTC.
    EXPECT_EQ(Photo(Epoch(At(2026, 12, 18, 12))).GetDate(), At(2026, 12, 18, 9));
    runtime->GetPlatform().timeZone = "Asia/Tokyo";
    // Tokyo is nine hours ahead, so the same moment reads 21:00.
    EXPECT_EQ(Photo(Epoch(At(2026, 12, 18, 12))).GetDate(), At(2026, 12, 18, 21));
}

TEST_F(NewsItemsTest, TheMergeSortsByWallClockValuesLatestFirst) {
    // In UTC the photo's wall clock equals its epoch time, so 11:00 falls between the posts of
    // 12:00 and 10:00.
    runtime->GetPlatform().timeZone = "UTC";
    net::BlogData blog;
    blog.data = {Post("2026-12-18T10:00:00", "<p>dez</p>"), Post("2026-12-18T12:00:00", "<p>doze</p>"),
                 Post("ilegível", "<p>sem data</p>")};
    net::InstagramData photos;
    photos.data = {Photo(Epoch(At(2026, 12, 18, 11)), "onze")};
    auto items = net::MergeNews(blog, photos);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->GetDescription(), "doze");
    EXPECT_EQ(items[1]->GetDescription(), "onze");
    EXPECT_EQ(items[2]->GetDescription(), "dez");
    EXPECT_EQ(items[3]->GetDescription(), "sem data") << "an unknown date sorts last";

    // Three hours west, a photo posted at the same instant as a blog post counts as three
    // hours older.
    runtime->GetPlatform().timeZone = "Etc/GMT+3";
    blog.data = {Post("2026-12-18T12:00:00", "<p>blog</p>")};
    // On this device the photos read 09:00 and 11:59, while the post's 12:00 is not converted.
    // Even the photo taken almost three hours after the post therefore sorts below it.
    photos.data = {Photo(Epoch(At(2026, 12, 18, 12)), "foto"), Photo(Epoch(At(2026, 12, 18, 14, 59)), "foto depois")};
    items = net::MergeNews(blog, photos);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetDescription(), "blog");
    EXPECT_EQ(items[1]->GetDescription(), "foto depois");
    EXPECT_EQ(items[2]->GetDescription(), "foto");
}
