// The blog's posts, featured media and pictures, as the news feed reads them.
#include "TestClient.h"

#include <regex>

#include <gtest/gtest.h>

namespace contentservertest {
namespace {

// Requests the blog's REST routes over HTTP and checks status, headers, JSON and picture bytes.
// One server process serves the whole suite, which works because the tests send GET requests alone
// and so leave its content as they found it. Each test opens its own client, parses the body with
// ParseJson and picks values out with Member and Text. AllPosts fetches the full list that some
// tests compare with or follow links from. The page sums below rest on the server starting with
// twelve posts.
class BlogRoutesTest : public ::testing::Test {
protected:
    // Runs once, before the first test. A failed start is not reported here but by SetUp, in each
    // test.
    static void SetUpTestSuite() { server = new ContentServerProcess(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test sends requests to a
    // server that did not start.
    void SetUp() override { ASSERT_TRUE(server->IsRunning()) << server->Error(); }

    // Fetches the list in one request; 100 is the largest per_page the server accepts, and twelve
    // posts fit in it. A failed request, another status or a body that is no array gives an empty
    // array, so callers check the size or count what they looked at.
    static json::array AllPosts() {
        auto client = ClientFor(*server);
        const auto res = client.Get("/wp-json/wp/v2/posts?per_page=100");
        if (!res || res->status != 200) return {};
        const json::value posts = ParseJson(res->body);
        // The array is copied out, as posts ends with this function.
        return posts.is_array() ? posts.as_array() : json::array{};
    }

    static ContentServerProcess* server;
};
ContentServerProcess* BlogRoutesTest::server = nullptr;

// Without per_page a page holds 10, so 12 posts make 2 pages: one of 10 and one of 2.
TEST_F(BlogRoutesTest, DefaultPageHoldsTenPostsNewestFirstWithTotals) {
    auto client = ClientFor(*server);
    const auto res = client.Get("/wp-json/wp/v2/posts");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("X-WP-Total"), "12");
    EXPECT_EQ(res->get_header_value("X-WP-TotalPages"), "2");
    const json::value posts = ParseJson(res->body);
    ASSERT_TRUE(posts.is_array());
    ASSERT_EQ(posts.as_array().size(), 10u);

    // The fixed width and the order from year down to second are what let the loop compare dates
    // as plain strings.
    const std::regex gmt(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})");
    // Sorts after a date such as 2026-12-01T10:00:00, so the first post passes the comparison.
    std::string previous = "9999";
    for (const auto& post : posts.as_array()) {
        const std::string date = Text(post, "date_gmt");
        EXPECT_TRUE(std::regex_match(date, gmt)) << date;
        // The comparison is strict: two posts published in the same second would fail it.
        EXPECT_LT(date, previous) << "posts must come newest first";
        previous = date;
    }
}

// Walks all twelve posts, since the set of links depends on whether a post has a featured picture.
TEST_F(BlogRoutesTest, EveryPostCarriesEveryKeyTheClientReads) {
    const json::array posts = AllPosts();
    ASSERT_EQ(posts.size(), 12u);
    const char* const keys[] = {"id", "date", "date_gmt", "guid", "title", "content", "excerpt", "_links", "author",
                                "featured_media", "comment_status", "ping_status", "sticky", "template", "format",
                                "modified", "modified_gmt", "slug", "status", "type", "link"};
    const char* const links[] = {"self", "collection", "about", "author", "replies", "version-history",
                                 "predecessor-version", "wp:attachment", "wp:term", "curies"};
    // Count both kinds of post, so that neither branch below can go unvisited without the test
    // failing.
    int withPicture = 0;
    int withoutPicture = 0;
    for (const auto& post : posts) {
        SCOPED_TRACE(Text(post, "slug"));
        // A key that is present but null fails here just like an absent one.
        for (const char* key : keys) EXPECT_FALSE(Member(post, key).is_null()) << key;
        // Keys the site never sends.
        for (const char* key : {"image", "HaveImage", "_embedded"}) EXPECT_TRUE(Member(post, key).is_null()) << key;
        for (const char* key : {"guid", "title", "content", "excerpt"}) {
            EXPECT_TRUE(Member(Member(post, key), "rendered").is_string()) << key;
        }
        const json::value& postLinks = Member(post, "_links");
        for (const char* key : links) EXPECT_TRUE(Member(postLinks, key).is_array()) << key;

        const std::int64_t media = Member(post, "featured_media").as_int64();
        const json::value& featured = Member(postLinks, "wp:featuredmedia");
        // A featured_media of 0 means no picture, and then the link must be left out altogether.
        // Otherwise the link must name that same id: for 2102 it ends in /media/2102.
        if (media != 0) {
            ++withPicture;
            // Must be fatal, as the next check reads the first element.
            ASSERT_TRUE(featured.is_array() && !featured.as_array().empty());
            EXPECT_EQ(Text(featured.as_array()[0], "href"),
                      server->BaseUrl() + "/wp-json/wp/v2/media/" + std::to_string(media));
        } else {
            ++withoutPicture;
            EXPECT_TRUE(featured.is_null());
        }
    }
    EXPECT_GT(withPicture, 0);
    EXPECT_GT(withoutPicture, 0);
}

// Looks at the raw text before parsing it, because the parser turns escapes back into characters
// and would hide how they were written.
TEST_F(BlogRoutesTest, AnswersAreWrittenAsTheSiteWritesJsonAndEmbedOnRequest) {
    auto client = ClientFor(*server);
    const auto res = client.Get("/wp-json/wp/v2/posts?per_page=100&_embed");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // Non-ASCII as \u escapes and slashes as \/, as the site's JSON encoder writes them.
    for (unsigned char c : res->body) ASSERT_LT(c, 0x80) << "raw UTF-8 in the answer";
    // Searches for the six characters of the escape itself, with lower-case hex digits, which
    // stand for "ã".
    EXPECT_NE(res->body.find("\\u00e3"), std::string::npos);
    EXPECT_NE(res->body.find("http:\\/\\/"), std::string::npos);
    const json::value posts = ParseJson(res->body);
    ASSERT_TRUE(posts.is_array());
    int embedded = 0;
    // Gathered over the whole list: one post may hold the block comment and another the script.
    bool blockComments = false, scripts = false;
    for (const auto& post : posts.as_array()) {
        const json::value& media = Member(Member(post, "_embedded"), "wp:featuredmedia");
        // Posts without a featured picture are passed over, so their missing entry is no failure;
        // the count after the loop shows that some post did have one.
        if (Member(post, "featured_media").as_int64() != 0) {
            ASSERT_TRUE(media.is_array());
            EXPECT_EQ(Member(media.as_array()[0], "id"), Member(post, "featured_media"));
            ++embedded;
        }
        const std::string html = Text(Member(post, "content"), "rendered");
        blockComments = blockComments || html.find("<!-- wp:") != std::string::npos;
        scripts = scripts || html.find("<script") != std::string::npos;
    }
    EXPECT_GT(embedded, 0);
    EXPECT_TRUE(blockComments && scripts) << "some post carries what the block editor and a custom HTML block leave";
}

// Follows the chain a client follows: post, link to the media, media record, picture file. The
// newest post therefore has to have a featured picture.
TEST_F(BlogRoutesTest, FeaturedMediaLeadsToARealPicture) {
    const json::array posts = AllPosts();
    ASSERT_FALSE(posts.empty());
    const json::value& post = posts[0];
    const std::string href = Text(Member(Member(post, "_links"), "wp:featuredmedia").as_array()[0], "href");
    // rfind with position 0 matches at the start alone, so this reads as "begins with the server's
    // address". The request below depends on it, since it cuts that many characters off to get a
    // path.
    ASSERT_EQ(href.rfind(server->BaseUrl(), 0), 0u) << href;

    auto client = ClientFor(*server);
    const auto res = client.Get(href.substr(server->BaseUrl().size()));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const json::value media = ParseJson(res->body);
    EXPECT_EQ(Member(media, "id"), Member(post, "featured_media"));
    EXPECT_EQ(Text(media, "media_type"), "image");
    EXPECT_EQ(Text(media, "mime_type"), "image/jpeg");
    const std::string source = Text(media, "source_url");
    ASSERT_EQ(source.rfind(server->BaseUrl() + "/wp-content/uploads/", 0), 0u) << source;

    const auto picture = client.Get(source.substr(server->BaseUrl().size()));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
    // The size is read from the picture's own bytes and must agree with what the media record
    // states.
    const auto size = JpegSize(picture->body);
    ASSERT_TRUE(size) << "not a whole JPEG";
    EXPECT_EQ(size->width, Member(Member(media, "media_details"), "width").as_int64());
    EXPECT_EQ(size->height, Member(Member(media, "media_details"), "height").as_int64());
}

// Twelve posts by five make pages of 5, 5 and 2. Page 3 skips (3 - 1) * 5 = 10 posts, so it holds
// those at indexes 10 and 11 of the full list.
TEST_F(BlogRoutesTest, PagingSlicesTheList) {
    const json::array all = AllPosts();
    ASSERT_EQ(all.size(), 12u);
    auto client = ClientFor(*server);
    const auto res = client.Get("/wp-json/wp/v2/posts?per_page=5&page=3");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("X-WP-Total"), "12");
    EXPECT_EQ(res->get_header_value("X-WP-TotalPages"), "3");
    const json::value page = ParseJson(res->body);
    ASSERT_TRUE(page.is_array());
    ASSERT_EQ(page.as_array().size(), 2u);
    EXPECT_EQ(Member(page.as_array()[0], "id"), Member(all[10], "id"));
    EXPECT_EQ(Member(page.as_array()[1], "id"), Member(all[11], "id"));
}

// Values out of range or not wholly numeric are invalid parameters; "5x" is not read as 5. Page 4
// of 5 posts each is a well-formed request past the last page, which is 3, and so has a code of
// its own.
TEST_F(BlogRoutesTest, BadPagingIsRefusedWithTheBlogsError) {
    const struct {
        const char* query;
        const char* code;
    } cases[] = {
        {"per_page=0", "rest_invalid_param"},  {"per_page=101", "rest_invalid_param"},
        {"per_page=abc", "rest_invalid_param"}, {"per_page=5x", "rest_invalid_param"},
        {"page=0", "rest_invalid_param"},      {"page=-1", "rest_invalid_param"},
        {"per_page=5&page=4", "rest_post_invalid_page_number"},
    };
    auto client = ClientFor(*server);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto res = client.Get(std::string("/wp-json/wp/v2/posts?") + c.query);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        const json::value error = ParseJson(res->body);
        EXPECT_EQ(Text(error, "code"), c.code);
        // The error body repeats the HTTP status inside its data.
        EXPECT_EQ(Member(Member(error, "data"), "status"), json::value(400));
    }
}

// Tells two kinds of 404 apart: a known route with an id it does not have, and an address that
// matches no route.
TEST_F(BlogRoutesTest, UnknownAddressesAre404) {
    const struct {
        const char* path;
        const char* code;
    } cases[] = {
        {"/wp-json/wp/v2/posts/99999", "rest_post_invalid_id"},
        {"/wp-json/wp/v2/media/99999", "rest_post_invalid_id"},
        {"/wp-json/wp/v2/media/2101", "rest_post_invalid_id"},  // a post's id, not a picture's
        {"/wp-json/wp/v2/nothing", "rest_no_route"},
    };
    auto client = ClientFor(*server);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto res = client.Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(Text(ParseJson(res->body), "code"), c.code);
    }
}

// Links in the answer are built from the request's Host header. A host with other characters in it
// is not echoed: the request still gets 200, but its links start with the loopback address.
TEST_F(BlogRoutesTest, AddressesFollowTheHostOnlyWhenItIsPlain) {
    const std::string port = std::to_string(server->Port());
    const struct {
        std::string host;
        std::string origin;
    } cases[] = {
        {"localhost:" + port, "http://localhost:" + port},
        {"evil.example/\"><script>", "http://127.0.0.1:" + port},
    };
    auto client = ClientFor(*server);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const auto res = client.Get("/wp-json/wp/v2/posts?per_page=1", httplib::Headers{{"Host", c.host}});
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        const json::value posts = ParseJson(res->body);
        ASSERT_TRUE(posts.is_array() && !posts.as_array().empty());
        // The added slash marks the end of the origin. Without it, a link with port 80801 would
        // pass for port 8080.
        EXPECT_EQ(Text(posts.as_array()[0], "link").rfind(c.origin + "/", 0), 0u) << Text(posts.as_array()[0], "link");
        // The newest post is the one returned, so its own content must not hold this tag either,
        // or the check would fail for both hosts.
        EXPECT_EQ(res->body.find("<script>"), std::string::npos);
    }
}

// Some excerpts are a paragraph that begins with an address on this server. Each such address must
// open a page that shows the post's title.
TEST_F(BlogRoutesTest, LinksInExcerptsOpenThePostsPage) {
    int checked = 0;
    auto client = ClientFor(*server);
    for (const auto& post : AllPosts()) {
        const std::string excerpt = Text(Member(post, "excerpt"), "rendered");
        const std::string prefix = "<p>" + server->BaseUrl();
        // Excerpts of ordinary text are skipped; the count at the end makes sure that some link
        // was followed.
        if (excerpt.rfind(prefix, 0) != 0) continue;
        // Takes what lies between the prefix and the closing tag: with a prefix of 24 characters
        // and the tag at 40, the 16 characters from 24 on.
        const std::string path = excerpt.substr(prefix.size(), excerpt.find("</p>") - prefix.size());
        const auto res = client.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << path;
        // The title is searched for exactly as the JSON has it, so the page must write it with the
        // same entities.
        EXPECT_NE(res->body.find(Text(Member(post, "title"), "rendered")), std::string::npos) << path;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace contentservertest
