// The photo feed, pictures and videos, the contact endpoint and the legacy API.
#include "TestClient.h"

#include <fstream>
#include <random>
#include <set>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace contentservertest {
namespace {

// Rows of a query on the server's database, each row's columns joined by "|".
std::vector<std::string> Rows(const std::filesystem::path& db, const char* sql) {
    // Opens the database afresh for each call, so it sees what the server has written by then. If
    // the file cannot be opened or the query cannot be prepared, the result is empty, the same as
    // for a query without rows.
    std::vector<std::string> rows;
    sqlite3* handle = nullptr;
    // Read-only, because the running server owns the file; this mode also does not create the
    // database if it is missing.
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const auto* text = sqlite3_column_text(st, i);
                    // NULL becomes empty text, so a row of "a", NULL and "c" reads "a||c". The
                    // text is copied at once, as SQLite's pointer is good only until the next
                    // step.
                    row += (i > 0 ? "|" : "") + std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
                }
                rows.push_back(row);
            }
        }
        // Has to come before the close, which SQLite refuses while a statement is open. Finalizing
        // a null statement does nothing.
        sqlite3_finalize(st);
    }
    // Runs after a failed open too, since SQLite may hand out a handle even then.
    sqlite3_close(handle);
    return rows;
}

// Each test has its own server and data directory, because several of them store messages,
// accounts or video files and then check exactly what is there.
class FeedAndFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.IsRunning()) << server.Error(); }

    // Puts the query in as it is, so callers can leave out or spoil single parameters.
    std::string FeedPath(const std::string& user, const std::string& query) const {
        return "/v1/users/" + user + "/media/recent?" + query;
    }
    // Turns an address from an answer into the path the client wants. An address that does not
    // begin with the server's own is returned unchanged.
    std::string Path(const std::string& url) const {
        return url.rfind(server.BaseUrl(), 0) == 0 ? url.substr(server.BaseUrl().size()) : url;
    }

    ContentServerProcess server;
    // Depends on the server above being constructed first, so the order of the two members
    // matters.
    httplib::Client client = ClientFor(server);
};

// Checks each post and also that the feed as a whole contains every variant a client has to cope
// with.
TEST_F(FeedAndFilesTest, PhotoFeedServesRecentPostsNewestFirst) {
    const auto res = client.Get(FeedPath("self", "count=100&access_token=" + server.InstagramToken()));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const json::value feed = ParseJson(res->body);
    ASSERT_TRUE(Member(feed, "data").is_array());
    const json::array& posts = Member(feed, "data").as_array();
    EXPECT_GE(posts.size(), 24u);
    // The largest value, so the first post passes. Equal times are allowed, unlike in a strict
    // order.
    long long previous = INT64_MAX;
    // Collects the variants met on the way. It is compared as an exact set after the loop, so a
    // variant that disappears fails the test, and so does a new one, such as another file
    // extension.
    std::set<std::string> shapes;
    for (const auto& post : posts) {
        SCOPED_TRACE(Text(post, "id"));
        EXPECT_FALSE(Text(post, "id").empty());
        // The service has sent its times as decimal text and as numbers.
        const json::value& time = Member(post, "created_time");
        long long created = 0;
        if (time.is_int64()) {
            created = time.as_int64();
            shapes.insert("number");
        } else {
            const std::string text = Text(post, "created_time");
            // Needed besides the digit check, which finds nothing wrong with empty text, while
            // std::stoll throws on it.
            ASSERT_FALSE(text.empty());
            // Checked before converting, because std::stoll would read "12x" as 12 and take a
            // minus sign.
            ASSERT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << text;
            created = std::stoll(text);
            shapes.insert("text");
        }
        EXPECT_LE(created, previous);
        previous = created;
        if (Member(post, "caption").is_null()) shapes.insert("no caption");
        else EXPECT_FALSE(Text(Member(post, "caption"), "text").empty());
        EXPECT_FALSE(Text(Member(post, "user"), "username").empty());
        EXPECT_EQ(Text(post, "type"), "image");
        const json::value& standard = Member(Member(post, "images"), "standard_resolution");
        EXPECT_EQ(Text(standard, "url").rfind(server.BaseUrl() + "/media/photos/", 0), 0u);
        // The width is fixed at 640 and the height may differ, which is what "not square" records.
        EXPECT_EQ(Member(standard, "width"), json::value(640));
        if (Member(standard, "height") != json::value(640)) shapes.insert("not square");
        // Keeps the text from the last dot on, so an address ending in "a.jpg" adds ".jpg".
        shapes.insert(Text(standard, "url").substr(Text(standard, "url").rfind('.')));
    }
    EXPECT_EQ(shapes, (std::set<std::string>{"number", "text", "no caption", "not square", ".jpg", ".png", ".webp"}));

    // A post's link opens its page on the stand-in.
    const auto page = client.Get(Path(Text(posts[0], "link")));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The page must show the very picture the feed names, by its full address.
    EXPECT_NE(page->body.find(Text(Member(Member(posts[0], "images"), "standard_resolution"), "url")), std::string::npos);

    const auto five = client.Get(FeedPath("self", "count=5&access_token=" + server.InstagramToken()));
    ASSERT_TRUE(five);
    EXPECT_EQ(Member(ParseJson(five->body), "data").as_array().size(), 5u);
}

// Each case spoils one thing and leaves the rest valid, so the error type tells which check
// refused it. All are 400, even the wrong token and the unknown user.
TEST_F(FeedAndFilesTest, PhotoFeedRefusalsAre400WithTheServicesError) {
    const std::string token = server.InstagramToken();
    const struct {
        std::string path;
        const char* type;
    } cases[] = {
        {FeedPath("self", "count=100&access_token=wrong"), "OAuthAccessTokenException"},
        {FeedPath("self", "count=100&access_token=" + token + "x"), "OAuthAccessTokenException"},
        {FeedPath("self", "count=100"), "OAuthParameterException"},
        {FeedPath("self", "count=lots&access_token=" + token), "APIInvalidParametersError"},
        {FeedPath("123", "count=100&access_token=" + token), "APINotFoundError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto res = client.Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(Text(Member(ParseJson(res->body), "meta"), "error_type"), c.type);
    }
}

// Goes through the whole feed, taking the expected type from the address's extension and checking
// it against both the bytes and the Content-Type header.
TEST_F(FeedAndFilesTest, FeedPicturesAreOfTheirStatedTypeAndJpegsOfTheirStatedSize) {
    const auto res = client.Get(FeedPath("self", "count=100&access_token=" + server.InstagramToken()));
    ASSERT_TRUE(res);
    const json::value feed = ParseJson(res->body);
    ASSERT_TRUE(Member(feed, "data").is_array());
    for (const auto& post : Member(feed, "data").as_array()) {
        const std::string url = Text(Member(Member(post, "images"), "standard_resolution"), "url");
        const auto picture = client.Get(Path(url));
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->status, 200) << url;
        const std::string type = picture->get_header_value("Content-Type");
        // A PNG file has the letters "PNG" in bytes 1 to 3, and a WebP file has "WEBP" in bytes 8
        // to 11, after the RIFF tag and length. Other addresses must hold a JPEG whose size can be
        // read.
        if (url.ends_with(".png")) EXPECT_EQ(picture->body.substr(1, 3), "PNG") << url;
        else if (url.ends_with(".webp")) EXPECT_EQ(picture->body.substr(8, 4), "WEBP") << url;
        else EXPECT_TRUE(JpegSize(picture->body)) << url;
        EXPECT_EQ(type, url.ends_with(".png") ? "image/png" : url.ends_with(".webp") ? "image/webp" : "image/jpeg");
    }
}

// Takes the newest post alone and compares all three of its sizes with the decoded pictures, so
// that post's pictures have to be JPEGs.
TEST_F(FeedAndFilesTest, FeedPicturesAreJpegsOfTheirStatedSize) {
    const auto res = client.Get(FeedPath("self", "count=1&access_token=" + server.InstagramToken()));
    ASSERT_TRUE(res);
    const json::value feed = ParseJson(res->body);
    ASSERT_TRUE(Member(feed, "data").is_array() && !Member(feed, "data").as_array().empty());
    const json::value& images = Member(Member(feed, "data").as_array()[0], "images");
    for (const char* size : {"thumbnail", "low_resolution", "standard_resolution"}) {
        SCOPED_TRACE(size);
        const json::value& image = Member(images, size);
        const auto picture = client.Get(Path(Text(image, "url")));
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->status, 200);
        const auto decoded = JpegSize(picture->body);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, Member(image, "width").as_int64());
        EXPECT_EQ(decoded->height, Member(image, "height").as_int64());
    }
}

TEST_F(FeedAndFilesTest, VideoIsStreamedWholeWithItsLength) {
    // Comes to 3145735 bytes. The odd 7 make the length no multiple of a round block size, so a
    // lost short last block would show.
    std::string video(3 * 1024 * 1024 + 7, '\0');
    // The fixed seed gives the same bytes on every run. Varied bytes also reveal blocks that are
    // swapped or repeated, which a file of one repeated letter would hide.
    std::mt19937 random(42);
    for (char& c : video) c = static_cast<char>(random());
    {
        // Written straight into the server's data directory while it runs; the block closes the
        // file before the request.
        std::ofstream out(server.DataDir() / "videos" / "passeio.mp4", std::ios::binary);
        out.write(video.data(), static_cast<std::streamsize>(video.size()));
    }
    const auto res = client.Get("/videos/2019/passeio.mp4");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "video/mp4");
    EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(video.size()));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes of binary data.
    EXPECT_TRUE(res->body == video);

    // A range, as players and resuming downloaders ask.
    const auto part = client.Get("/videos/2019/passeio.mp4", httplib::Headers{{"Range", "bytes=100-199"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100-199/" + std::to_string(video.size()));
    EXPECT_TRUE(part->body == video.substr(100, 100));
}

// Addresses are decoded before they are checked, so %2E%2E is refused just like two plain dots.
// Names holding "..", a null character or a backslash get 400; a name that is merely absent, or an
// address that fits no route, gets 404.
TEST_F(FeedAndFilesTest, FileNamesFromTheAddressAreChecked) {
    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/videos/2019/..", 400},
        {"/videos/2019/a..b.mp4", 400},
        {"/videos/2019/a%00b.mp4", 400},
        {"/videos/2019/..%2Fcontent.db", 404},  // decodes to two components: no such route
        {"/videos/2019/..%5Ccontent.db", 400},
        {"/videos/2019/ausente.mp4", 404},
        {"/media/photos/..", 400},
        {"/media/photos/%2E%2E", 400},
        {"/wp-content/uploads/2026/12/..", 400},
        {"/wp-content/uploads/../../content.db", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto res = client.Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        // A SQLite database file begins with these words, so finding them would mean that the
        // database itself was sent.
        EXPECT_EQ(res->body.find("SQLite format"), std::string::npos);
    }
}

// The accents and the "&" must survive form encoding, decoding and storage; an unencoded "&" would
// end the field early.
TEST_F(FeedAndFilesTest, ContactStoresTheMessageAndAnswersEnviado) {
    const auto res = client.Post("/apiv2/?contato", httplib::Params{{"name", "Ana Souza"},
                                                                    {"email", "ana@exemplo.com.br"},
                                                                    {"msg", "Olá! Quero ir às Maldivas & a Bora Bora."}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "enviado");
    // Reads the whole table, so exactly one row may have been stored.
    EXPECT_EQ(Rows(server.DataDir() / "content.db", "SELECT name, email, msg FROM contact_messages"),
              std::vector<std::string>{"Ana Souza|ana@exemplo.com.br|Olá! Quero ir às Maldivas & a Bora Bora."});
}

// A missing or empty field is reported in the body, with status 200, so a client has to read the
// text to notice it. Without the action in the query the answer is a 404 with a JSON error
// instead.
TEST_F(FeedAndFilesTest, IncompleteContactIsRefusedAndNotStored) {
    const struct {
        const char* name;
        const char* path;
        httplib::Params form;
        int status;
        const char* body;  // empty: a JSON error
    } cases[] = {
        {"no name", "/apiv2/?contato", {{"email", "a@b.com"}, {"msg", "oi"}}, 200, "erro"},
        {"no e-mail", "/apiv2/?contato", {{"name", "Ana"}, {"msg", "oi"}}, 200, "erro"},
        {"empty message", "/apiv2/?contato", {{"name", "Ana"}, {"email", "a@b.com"}, {"msg", ""}}, 200, "erro"},
        {"no action", "/apiv2/", {{"name", "Ana"}, {"email", "a@b.com"}, {"msg", "oi"}}, 404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto res = client.Post(c.path, c.form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        // The empty text in the table marks the case whose body is checked as JSON.
        if (*c.body) EXPECT_EQ(res->body, c.body);
        else EXPECT_FALSE(Text(ParseJson(res->body), "error").empty());
    }
    // Checked once after the loop, so it covers the last case too, whose form was complete.
    EXPECT_TRUE(Rows(server.DataDir() / "content.db", "SELECT id FROM contact_messages").empty());
}

// The steps run in order on one database and build on each other: the second registration is a
// conflict because of the first, and the logins need the account it made. An account without a
// password, as the newsletter makes, may be registered again with 200, but cannot log in.
TEST_F(FeedAndFilesTest, LegacyAccountsRegisterAndLogIn) {
    const httplib::Params account{{"name", "Ana"}, {"email", "ana@exemplo.com.br"}, {"password", "s3gredo!"}};
    const struct {
        const char* name;
        const char* path;
        httplib::Params form;
        int status;
    } steps[] = {
        {"register", "/legacy/auth/register", account, 201},
        {"register again", "/legacy/auth/register", account, 409},
        {"login", "/legacy/auth/login", {{"email", "ana@exemplo.com.br"}, {"password", "s3gredo!"}}, 200},
        {"login, e-mail in other case", "/legacy/auth/login", {{"email", "ANA@exemplo.com.br"}, {"password", "s3gredo!"}}, 200},
        {"wrong password", "/legacy/auth/login", {{"email", "ana@exemplo.com.br"}, {"password", "s3gredo"}}, 401},
        {"unknown account", "/legacy/auth/login", {{"email", "zeca@exemplo.com.br"}, {"password", "s3gredo!"}}, 401},
        {"newsletter sign-up", "/legacy/auth/register", {{"name", "Bia"}, {"email", "bia@exemplo.com.br"}}, 201},
        {"newsletter again", "/legacy/auth/register", {{"name", "Bia"}, {"email", "bia@exemplo.com.br"}}, 200},
        {"no password to log in with", "/legacy/auth/login", {{"email", "bia@exemplo.com.br"}, {"password", "x"}}, 401},
        {"register without e-mail", "/legacy/auth/register", {{"name", "Caio"}}, 400},
        {"login without password", "/legacy/auth/login", {{"email", "ana@exemplo.com.br"}}, 400},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const auto res = client.Post(step.path, step.form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, step.status) << res->body;
        EXPECT_TRUE(ParseJson(res->body).is_object());
    }
    // Two accounts exist by now, but the newsletter one has no hash, so one row is expected.
    const auto hashes =
        Rows(server.DataDir() / "content.db", "SELECT password_hash FROM legacy_accounts WHERE password_hash IS NOT NULL");
    ASSERT_EQ(hashes.size(), 1u);
    // The stored text names its scheme first, PBKDF2 with SHA-256, and must not contain the
    // password as typed.
    EXPECT_EQ(hashes[0].rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_EQ(hashes[0].find("s3gredo!"), std::string::npos);
}

// Both groups must be present and not empty, or the loop over their entries would check nothing.
TEST_F(FeedAndFilesTest, LegacyTripListHasTripsAndCruises) {
    const auto res = client.Get("/legacy/trip");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const json::value list = ParseJson(res->body);
    for (const char* group : {"trips", "cruise"}) {
        SCOPED_TRACE(group);
        ASSERT_TRUE(Member(list, group).is_array());
        EXPECT_FALSE(Member(list, group).as_array().empty());
        for (const auto& trip : Member(list, group).as_array()) {
            // Ids must be JSON integers; a number sent as text would fail.
            EXPECT_TRUE(Member(trip, "id").is_int64());
            for (const char* key : {"title", "description", "created"}) EXPECT_TRUE(Member(trip, key).is_string()) << key;
        }
    }
}

}  // namespace
}  // namespace contentservertest
