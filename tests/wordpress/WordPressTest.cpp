// The net client's paths against a real WordPress with our plugin (scripts/wordpress):
// posts, media, the token, leads, trip terms, contact, a video, bad and expired tokens and
// the e-mail filter switched off; registration and favourites through the Menu scene; and
// no secret in the log.
#include <gtest/gtest.h>
#include <openssl/hmac.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "app/MenuLeads.h"
#include "app/MenuScene.h"
#include "app/ScriptRunner.h"
#include "engine/ImageDecoder.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Toggle.h"
#include "leads/FavoriteManager.h"
#include "shell/SettingsKeys.h"
#include "trips/Trip.h"
#include "net/BlogRecords.h"
#include "net/Config.h"
#include "net/Credentials.h"
#include "net/LeadRecords.h"
#include "net/NewsDates.h"
#include "net/TripController.h"
#include "net/WebAPI.h"
#include "tests/support/TestRuntime.h"

using net::RequestResult;
namespace fs = std::filesystem;

namespace {

// A missing variable must not reach the stream as a null pointer. The map then stays without
// WP_URL, and SetUp stops the test.
std::map<std::string, std::string> ReadState() {
    std::map<std::string, std::string> state;
    const char* file = std::getenv("VELUNOR_WORDPRESS_STATE");
    std::ifstream in(file ? file : "");
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        // Splits at the first '=' alone, so KEY=a=b gives KEY the value a=b. A line without '=' is
        // skipped, and a repeated key keeps its last value.
        if (eq != std::string::npos) state[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return state;
}

// Encodes bytes in the URL form of base64 that a JWT uses, without = padding. Three bytes become
// four digits of six bits; a rest of one byte gives two digits and a rest of two gives three, so
// the 32 bytes of an HMAC-SHA256 come out as 43 characters.
std::string Base64Url(const unsigned char* data, size_t size) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    for (size_t i = 0; i < size; i += 3) {
        // Packs up to three bytes into 24 bits, the first one highest, with zeros for bytes past
        // the end. The bytes 0x7B 0x22 0x74 make the groups 30, 50, 9 and 52, which read eyJ0.
        const uint32_t n = (uint32_t(data[i]) << 16) | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0) |
                           (i + 2 < size ? uint32_t(data[i + 2]) : 0);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        if (i + 1 < size) out += kDigits[(n >> 6) & 63];
        if (i + 2 < size) out += kDigits[n & 63];
    }
    return out;
}
std::string Base64Url(const std::string& text) {
    return Base64Url(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Fixture that points the client at the running site and turns its callback calls into plain ones:
// Get, Post and the helpers built on them start a request, then run frames until the answer is in.
// Helpers that return a value report with EXPECT, because the bare return inside ASSERT compiles
// in void functions only.
class WordPressTest : public velunor_test::RuntimeTest {
protected:
    // The order counts: the site's address and account enter the current config before the scene
    // with the WebAPI is loaded, and api is looked up last.
    void SetUp() override {
        RuntimeTest::SetUp();
        state = ReadState();
        ASSERT_FALSE(state["WP_URL"].empty()) << "no site: run through ctest, which starts it (scripts/wordpress start)";
        net::Config config = net::Config::BuildDefaults();
        config.contentOrigin = state["WP_URL"];
        config.serviceUser = state["WP_SERVICE_USER"];
        config.servicePassword = state["WP_SERVICE_PASSWORD"];
        net::Config::SetCurrent(config);
        // The stored credentials are static and outlive a test, so without this a token from an
        // earlier test could stand in for a login with this config.
        BlogAPI::Credentials::_credentials.reset();
        LoadScene("Main");
        api = net::WebAPI::Instance();
        ASSERT_NE(api, nullptr);
    }
    void TearDown() override {
        // Whatever a test saw, no secret of the site reached the log.
        for (const char* key : {"WP_SERVICE_PASSWORD", "WP_DB_PASSWORD", "WP_JWT_SECRET"})
            for (const auto& line : log->Lines()) EXPECT_EQ(line.message.find(state[key]), std::string::npos) << key;
        // Tokens are not in the state file, so tests collect them here as they get or make them;
        // one that is not added is not searched for.
        for (const auto& token : tokens)
            for (const auto& line : log->Lines()) EXPECT_EQ(line.message.find(token), std::string::npos) << line.message;
        RuntimeTest::TearDown();
    }

    // Runs frames until done() holds, and tells whether it did. The condition is tested before the
    // first frame and once more after the last. With 5000 rounds that each sleep at least 1 ms, it
    // waits five seconds or more before giving up.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 5000; ++i) {
            if (done()) return true;
            runtime->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The path is appended to WP_URL, so it starts with a slash and may carry its own query.
    // Running out of time is recorded as a failure and yields a default RequestResult.
    RequestResult Get(const std::string& path, net::Pairs headers = {}, net::Pairs args = {}) {
        std::optional<RequestResult> result;
        api->RequestJsonGET(state["WP_URL"] + path, headers, args, [&](RequestResult r) { result = r; });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); })) << path;
        return result.value_or(RequestResult{});
    }
    RequestResult Post(const std::string& path, net::Pairs headers, net::Pairs form) {
        std::optional<RequestResult> result;
        api->RequestJsonPOST(state["WP_URL"] + path, headers, form, [&](RequestResult r) { result = r; });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); })) << path;
        return result.value_or(RequestResult{});
    }
    // Gets a token through the client's own credentials call and returns it as a header for Get
    // and Post. No error callback is passed, so a refused login shows up as the wait running out.
    net::Pairs Bearer() {
        std::string token;
        BlogAPI::Credentials::GetCredentials([&](const BlogAPI::Credentials& c) { token = c.token; });
        EXPECT_TRUE(RunUntil([&] { return !token.empty(); }));
        tokens.push_back(token);
        return {{"Authorization", "Bearer " + token}};
    }
    std::vector<net::TripData> Terms() {
        std::vector<net::TripData> terms;
        const auto result = Get("/wp-json/wp/v2/viagens");
        EXPECT_TRUE(result.success) << result.Text();
        EXPECT_TRUE(net::FromJson(result.Text(), terms));
        return terms;
    }
    // The narrowing is done by the site: with its filter option off, the same call returns other
    // leads too. A caller that wants one lead needs the filter on, or has to pick with
    // net::LeadsWithEmail.
    std::vector<net::LeedData> Lookup(const std::string& email, const net::Pairs& bearer) {
        const auto result = Get("/wp-json/wp/v2/leeds", bearer, {{"filter[meta_key]", "email"}, {"filter[meta_value]", email}});
        EXPECT_TRUE(result.success) << result.Text();
        std::vector<net::LeedData> leads;
        const auto read = net::FromJson(result.Text(), leads);
        EXPECT_TRUE(read) << read.Error();
        return leads;
    }
    // Creates a published lead and returns the site's answer as a list, which callers expect to
    // hold one entry. The trips go as text: one id in digits, several through net::JoinTripIds.
    std::vector<net::LeedData> Create(const std::string& name, const std::string& email, const std::string& viagens,
                                      const net::Pairs& bearer) {
        const auto result = Post("/wp-json/wp/v2/leeds", bearer,
                                 {{"title", name}, {"fields[email]", email}, {"fields[receber_novidades]", "true"},
                                  {"status", "publish"}, {"viagens", viagens}});
        EXPECT_TRUE(result.success) << result.Text();
        std::vector<net::LeedData> leads;
        const auto read = net::ReadLeadAnswer(result.Text(), leads);
        EXPECT_TRUE(read) << read.Error();
        return leads;
    }
    // Changes an option stored in the site itself, by running a line of PHP there. The setting
    // outlasts the test, so whoever turns the filter off has to turn it on again.
    void SetEmailFilter(bool on) {
        // getenv cannot give null here, since SetUp goes on only if WP_URL was read from the file
        // this variable names. The PHP sits in single quotes so that the shell leaves its double
        // quotes alone.
        const std::string command = std::string(VELUNOR_SOURCE_DIR) + "/scripts/wordpress php '" +
                                    std::getenv("VELUNOR_WORDPRESS_STATE") + "' 'update_option(\"velunor_email_filter\", \"" +
                                    (on ? "1" : "0") + "\");'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string Unique(const std::string& name) {
        static std::mt19937 random(std::random_device{}());
        return name + "-" + std::to_string(random() % 1000000) + "@exemplo.com.br";
    }

    std::map<std::string, std::string> state;
    std::vector<std::string> tokens;
    // Not owned: the instance goes away with its scene, so the pointer has to be fetched again
    // after another LoadScene.
    net::WebAPI* api = nullptr;
};

}  // namespace

// Follows each post to its picture: the featuredmedia link gives the media record, whose
// source_url gives the image. Both forms of the list are run, since the reader also has to accept
// the data that ?_embed adds.
TEST_F(WordPressTest, PostsWithAndWithoutEmbedReadAndTheirPicturesLoad) {
    for (const char* query : {"", "?_embed"}) {
        SCOPED_TRACE(query);
        const auto result = Get(std::string("/wp-json/wp/v2/posts") + query);
        ASSERT_TRUE(result.success) << result.Text();
        net::BlogData blog;
        const auto read = net::BlogData::FromPostList(result.Text(), blog);
        ASSERT_TRUE(read) << read.Error();
        ASSERT_GE(blog.data.size(), 3u);
        int pictures = 0;
        for (const auto& post : blog.data) {
            // A post without a picture has no such link, and the [0] below would read past an
            // empty list.
            if (post._links.featuredmedia.empty()) continue;
            const std::string href = post._links.featuredmedia[0].href;
            std::optional<RequestResult> media;
            api->RequestJsonGET(href, {}, {}, [&](RequestResult r) { media = r; });
            ASSERT_TRUE(RunUntil([&] { return media.has_value(); }));
            ASSERT_TRUE(media->success) << media->Text();
            net::MediaFeature feature;
            ASSERT_TRUE(net::FromJson(media->Text(), feature));
            EXPECT_EQ(feature.id, post.featured_media);
            EXPECT_EQ(feature.mime_type, "image/jpeg");
            std::optional<RequestResult> picture;
            api->RequestTexture(feature.source_url, [&](RequestResult r) { picture = r; });
            ASSERT_TRUE(RunUntil([&] { return picture.has_value(); }));
            ASSERT_TRUE(picture->success) << picture->Text();
            EXPECT_EQ(picture->Texture()->width, 640);
            ++pictures;
        }
        // An exact count, so that missing links cannot let the loop pass by skipping posts.
        EXPECT_EQ(pictures, 2);
    }
}

TEST_F(WordPressTest, TheBlogAsNewsItemsWithItsPicturesKeptAndShownOffline) {
    // The site has no photo feed: that half fails, the blog's posts are listed.
    api->instagramURL = state["WP_URL"] + "/no-photo-feed/";
    auto news = [&] {
        std::optional<std::pair<std::vector<std::shared_ptr<INews>>, bool>> got;
        api->GetINews([&](std::vector<std::shared_ptr<INews>> items, bool ok) { got.emplace(std::move(items), ok); });
        EXPECT_TRUE(RunUntil([&] { return got.has_value(); }));
        // On a timeout the fallback claims success, which both callers reject with EXPECT_FALSE.
        return got.value_or(std::make_pair(std::vector<std::shared_ptr<INews>>{}, true));
    };
    auto [items, success] = news();
    EXPECT_FALSE(success);
    std::map<std::string, std::shared_ptr<INews>> byText;
    // Checks newest first, equal dates allowed, and files the items by description so that later
    // steps can name a post without relying on its place.
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_EQ(items[i]->GetNewsType(), NewsType::BLOG_POST);
        EXPECT_NE(items[i]->GetDate(), net::kUnknownNewsDate) << "the site's date_gmt reads";
        if (i > 0) {
            EXPECT_GE(items[i - 1]->GetDate(), items[i]->GetDate());
        }
        byText[items[i]->GetDescription()] = items[i];
    }
    // Texturized by the site ("&" comes as "&#038;"), paragraphs and block comments taken out.
    const std::string maldivas = "Bangalôs sobre a lagoa & mergulho com raias-manta.";
    // Tested with count before byText[...] is used, as that operator would add a null item for a
    // missing text.
    ASSERT_TRUE(byText.count(maldivas)) << "descriptions: " << byText.size();
    ASSERT_TRUE(byText.count("Casas brancas sobre a caldeira."));
    ASSERT_TRUE(byText.count("Sem imagem, só texto."));
    EXPECT_GT(byText[maldivas]->GetDate(), byText["Casas brancas sobre a caldeira."]->GetDate());
    EXPECT_EQ(byText[maldivas]->GetURL().find('<'), std::string::npos) << "the excerpt as plain text";

    // Pictures: fetched once through the media record, kept as JPEG files.
    int shown = 0;
    std::vector<engine::Handle<engine::RawImage>> views;
    for (const auto& [text, item] : byText) {
        views.push_back(runtime->GetScenes().Active()->CreateRoot("Picture")->Add<engine::RawImage>());
        api->GetINewsImageWithPlaceholder(*item, views.back(), [&](engine::RawImage&, const engine::Texture&) { ++shown; });
    }
    // All items were asked for, but the post without an image gives no callback, so two is the
    // full count.
    ASSERT_TRUE(RunUntil([&] { return shown == 2; }));
    const auto* post = dynamic_cast<const net::PostData*>(byText[maldivas].get());
    ASSERT_NE(post, nullptr);
    net::MediaFeature media;
    // The media record is kept in the settings under the post's picture id, and the picture's file
    // is named by the record's own id, such as 12.jpg.
    ASSERT_TRUE(net::FromJson(engine::Settings::Current().ReadText("media_feature_" + std::to_string(post->featured_media)), media));
    const fs::path file = folder->path() / "images" / (std::to_string(media.id) + ".jpg");
    ASSERT_TRUE(RunUntil([&] { return fs::exists(file); }));
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(engine::DecodeImage(bytes));

    // The site gone: the stored copy lists the posts, and the picture comes from its file.
    api->blogUrl = "http://127.0.0.1:1/";
    auto [offline, fresh] = news();
    EXPECT_FALSE(fresh);
    ASSERT_EQ(offline.size(), items.size());
    const auto stored = std::find_if(offline.begin(), offline.end(), [&](const auto& i) { return i->GetDescription() == maldivas; });
    ASSERT_NE(stored, offline.end());
    int again = 0;
    const engine::Handle<engine::RawImage> view = runtime->GetScenes().Active()->CreateRoot("Offline")->Add<engine::RawImage>();
    api->GetINewsImageWithPlaceholder(**stored, view, [&](engine::RawImage&, const engine::Texture&) { ++again; });
    // No frame runs between the call and this check, so a picture that had to wait for a later
    // frame would not be counted.
    EXPECT_EQ(again, 1) << "shown from the file during the call";
}

// Walks one lead through its life on the site: absent, created, found in another letter case,
// rewritten. The address is new, so the first lookup must be empty.
TEST_F(WordPressTest, LeadsAreFoundCreatedAndUpdatedWithTheToken) {
    const auto bearer = Bearer();
    const std::string email = Unique("ana");
    EXPECT_TRUE(Lookup(email, bearer).empty());
    const auto terms = Terms();
    ASSERT_GE(terms.size(), 3u);
    const auto created = Create("Ana Souza", email, std::to_string(terms[0].id), bearer);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].status, "publish");
    EXPECT_EQ(created[0].viagens, std::vector<int32_t>{terms[0].id});
    EXPECT_TRUE(created[0].acf.receber_novidades);

    // The e-mail compares without regard to case.
    std::string shouted = email;
    for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
    const auto found = Lookup(shouted, bearer);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, created[0].id);
    EXPECT_EQ(found[0].acf.email, email);

    // The lead held terms[0], and two other ids are sent. An answer with exactly two shows that
    // the list was replaced, as a merge would give three.
    const std::string ids = net::JoinTripIds({terms[1].id, terms[2].id});
    const auto updated = Post("/wp-json/wp/v2/leeds/" + std::to_string(created[0].id), bearer, {{"viagens", ids}});
    ASSERT_TRUE(updated.success) << updated.Text();
    std::vector<net::LeedData> after;
    ASSERT_TRUE(net::ReadLeadAnswer(updated.Text(), after));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].viagens.size(), 2u);

    // The developer action, whose answer is one object, and which sends no account.
    auto* dev = runtime->GetScenes().Active()->CreateRoot("Dev")->Add<BlogAPI::TripController>();
    engine::Handle<BlogAPI::TripController> handle = dev;
    // PostLeeds works from these fields, so they are set first. Once IsWaiting is false,
    // GetLastError tells an answer from a failure.
    dev->email = Unique("dev");
    dev->viagens = {terms[0].id, terms[1].id};
    dev->PostLeeds();
    ASSERT_TRUE(RunUntil([&] { return !handle->IsWaiting(); }));
    ASSERT_TRUE(handle->GetLastError().empty()) << handle->GetLastError();
    ASSERT_EQ(handle->leeds->size(), 1u);
    EXPECT_EQ(handle->leeds->at(0).acf.viagens_de_interesse.size(), 2u);
    // In WordPress, context=edit adds fields that the public view leaves out, the password among
    // them, and needs an account that may edit, hence the bearer.
    const auto stored = Get("/wp-json/wp/v2/leeds/" + std::to_string(handle->leeds->at(0).id), bearer, {{"context", "edit"}});
    EXPECT_NE(stored.Text().find("\"password\":\"\""), std::string::npos) << "no post password was set";
}

TEST_F(WordPressTest, TripTermsAndContact) {
    const auto terms = Terms();
    ASSERT_GE(terms.size(), 5u);
    // Strictly less, so a repeated name fails as well as a wrong order.
    for (size_t i = 1; i < terms.size(); ++i) EXPECT_LT(terms[i - 1].name, terms[i].name) << "listed by name";
    EXPECT_EQ(terms[0].taxonomy, "viagens");

    auto* dev = runtime->GetScenes().Active()->CreateRoot("Dev")->Add<BlogAPI::TripController>();
    engine::Handle<BlogAPI::TripController> handle = dev;
    dev->GetTrips();
    ASSERT_TRUE(RunUntil([&] { return !handle->IsWaiting(); }));
    ASSERT_TRUE(handle->trips) << handle->GetLastError();
    EXPECT_EQ(handle->trips->size(), terms.size());

    const auto sent = Post("/apiv2/?contato", {}, {{"name", "Ana"}, {"email", "ana@exemplo.com.br"}, {"msg", "Olá!"}});
    EXPECT_TRUE(sent.success);
    EXPECT_EQ(sent.Text(), "enviado");
    // Without msg the request still counts as a success; the refusal shows just in the text, erro
    // in place of enviado, so a client has to read the body.
    const auto missing = Post("/apiv2/?contato", {}, {{"name", "Ana"}, {"email", "ana@exemplo.com.br"}});
    EXPECT_TRUE(missing.success);
    EXPECT_EQ(missing.Text(), "erro");
}

TEST_F(WordPressTest, AVideoDownloadsFromTheSitesFolder) {
    std::string video(200000, '\0');
    // The fixed seed gives the same contents on each run.
    std::mt19937 random(5);
    for (char& c : video) c = char(random());
    // Opens with a 24-byte ftyp box, as an MP4 file does; its first four bytes hold that length,
    // 0x18. The size is passed because the text contains zero bytes. The literal is split after
    // \x18, since the f of ftyp would otherwise be read as one more hex digit.
    video.replace(0, 24, std::string("\0\0\0\x18" "ftypisom\0\0\x02\0isomiso2", 24));
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the request starts.
    std::ofstream(fs::path(state["WP_SITE"]) / "videos/2019/passeio.mp4", std::ios::binary) << video;
    std::optional<RequestResult> result;
    api->RequestDownloadVideo("passeio.mp4", {}, [](float) {}, [&](RequestResult r) { result = r; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->success) << result->Text();
    // On success Text() is the path of the downloaded file, not its contents.
    std::ifstream in(result->Text(), std::ios::binary);
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both long binary strings
    // on a difference.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == video);
}

TEST_F(WordPressTest, BadAndExpiredTokensAreRefusedWithTheSitesMessage) {
    // The posts list is public, yet a token that is sent gets checked, so a bad one is refused
    // where none at all is accepted.
    const auto bad = Get("/wp-json/wp/v2/posts", {{"Authorization", "Bearer not.a.token"}});
    EXPECT_FALSE(bad.success);
    EXPECT_EQ(bad.Text(), "HTTP/1.1 403 error: Signature verification failed");

    const std::string header = Base64Url(R"({"typ":"JWT","alg":"HS256"})");
    // The token ran out a minute ago and was issued an hour before that. It is signed with the
    // site's own secret, so that its expiry and not its signature is the reason for the refusal.
    const long past = long(std::time(nullptr)) - 60;
    const std::string payload = Base64Url(R"({"iat":)" + std::to_string(past - 3600) + R"(,"exp":)" + std::to_string(past) +
                                          R"(,"data":{"user":{"id":1}}})");
    const std::string signed_ = header + "." + payload;
    unsigned char mac[32];
    unsigned int length = 0;
    const std::string& secret = state["WP_JWT_SECRET"];
    HMAC(EVP_sha256(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(signed_.data()),
         signed_.size(), mac, &length);
    const std::string expired = signed_ + "." + Base64Url(mac, length);
    tokens.push_back(expired);
    const auto old = Get("/wp-json/wp/v2/leeds", {{"Authorization", "Bearer " + expired}});
    EXPECT_FALSE(old.success);
    EXPECT_EQ(old.Text(), "HTTP/1.1 403 error: Expired token");

    // No token at all gives 401, while a bad or expired one gives 403.
    const auto none = Get("/wp-json/wp/v2/leeds");
    EXPECT_EQ(none.Text(), "HTTP/1.1 401 error: Sorry, you are not allowed to do that.");

    // Nothing in this test has fetched credentials yet and SetUp cleared the stored ones, so the
    // call below has to log in with the wrong password. The next SetUp starts again from the
    // default config.
    net::Config config = net::Config::Current();
    config.servicePassword = "not-the-password";
    net::Config::SetCurrent(config);
    std::string error;
    BlogAPI::Credentials::GetCredentials([](const BlogAPI::Credentials&) {}, [&](const std::string& e) { error = e; });
    ASSERT_TRUE(RunUntil([&] { return !error.empty(); }));
    EXPECT_NE(error.find("HTTP/1.1 403 error: "), std::string::npos) << error;
    EXPECT_NE(error.find("velunor-app"), std::string::npos) << "the site names the account whose password is wrong";
}

// Two leads are created so that an unfiltered list holds at least one that is not the user's.
// Older leads may be in it too, hence GE and not an exact count.
TEST_F(WordPressTest, WithoutTheFilterTheListHoldsEveryLeadAndOnlyTheUsersIsTaken) {
    const auto bearer = Bearer();
    const std::string mine = Unique("eu"), other = Unique("outro");
    ASSERT_EQ(Create("Outro", other, "", bearer).size(), 1u);
    ASSERT_EQ(Create("Eu", mine, "", bearer).size(), 1u);
    SetEmailFilter(false);
    const auto all = Lookup(mine, bearer);
    SetEmailFilter(true);
    EXPECT_GE(all.size(), 2u) << "the site ignores the filter parameters";
    const auto users = net::LeadsWithEmail(all, mine);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].acf.email, mine);
}

// The registration panel and the heart, touched in the Menu scene, against the site: the
// waiting trip goes into the new lead, every toggle rewrites the lead's whole list, and with
// the e-mail filter off the writes still reach the user's own lead and no other.
TEST_F(WordPressTest, RegistrationAndTheHeartWriteTheUsersOwnLead) {
    const auto terms = Terms();
    // ADD_FAILURE does not leave the lambda, so a missing term is recorded and 0 is returned.
    auto termId = [&](const char* name) {
        for (const auto& t : terms)
            if (t.name == name) return t.id;
        ADD_FAILURE() << "the site has no term " << name;
        return 0;
    };
    const int32_t toscana = termId("Toscana"), quioto = termId("Quioto");
    const auto bearer = Bearer();
    const std::string other = Unique("outra");
    // A second lead that already holds Quioto, the trip toggled later with the filter off. If that
    // write reached this lead, its list would gain Toscana.
    ASSERT_EQ(Create("Outra", other, std::to_string(quioto), bearer).size(), 1u);

    LoadTripAssets(runtime->GetResources());
    LoadScene("Menu", BuildMenuScene);
    api = net::WebAPI::Instance();  // the "Main" scene's went with it
    runtime->RunFor(2.0);
    auto* favorites = runtime->GetScenes().FindAll<FavoriteManager>().at(0);
    // The site's own term ids stand for the authored ones.
    favorites->trips = {runtime->GetResources().FindAsset<Trip>("Toscana"), runtime->GetResources().FindAsset<Trip>("Quioto")};
    // The two lists are matched by position, so both keep the same order: Toscana, then Quioto.
    favorites->tripIds = {toscana, quioto};
    std::ostringstream printed;
    ScriptRunner runner(*runtime, printed);
    RegisterLeadsScriptFeatures(runner);
    // RunLine answers with an empty text on success. The ASSERT leaves just this lambda, so after
    // a failed line the test goes on and still reaches the call that switches the filter back on.
    auto run = [&](const std::string& line) { ASSERT_EQ(runner.RunLine(line), "") << line; };
    auto open = [&](const char* trip) {
        run("tap Menu/Canvas/Header/MenuButton");
        run("wait 1");
        // On a second call the trip list may still be unfolded, and a tap on its header would fold
        // it, so the header is tapped just when the row is hidden.
        if (!runner.Find(std::string("Menu/Canvas/OptionsMenu/Scroll/List/Viagens/") + trip)->IsActiveInTree())
            run("tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/Header");
        run(std::string("tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/") + trip);
        run("wait 1");
    };
    // Asks the site, not the app, for the user's trips. It expects one lead for the address, so
    // the filter has to be on. Sorting frees the comparison from the order in which the site lists
    // the ids.
    auto siteTrips = [&](const std::string& email) {
        const auto leads = Lookup(email, bearer);
        EXPECT_EQ(leads.size(), 1u) << email;
        auto ids = leads.empty() ? std::vector<int32_t>{} : leads[0].viagens;
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    auto sorted = [](std::vector<int32_t> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };

    const std::string email = Unique("ana");
    open("Toscana");
    run("tap Menu/Canvas/Footer/Heart");
    run("wait 1");
    // There is no lead to write to yet, so the trip's id waits in the settings until the panel is
    // sent.
    EXPECT_EQ(engine::Settings::Current().ReadInt(SettingsKeys::kToFavorite), toscana);
    run("type Menu/Canvas/Newsletter/Inputs/NameInput Ana Souza");
    run("type Menu/Canvas/Newsletter/Inputs/EmailInput " + email);
    run("tap Menu/Canvas/Newsletter/Send");
    run("await-network 20");
    run("wait 1");
    EXPECT_EQ(siteTrips(email), std::vector<int32_t>{toscana});
    EXPECT_EQ(favorites->FavoritesIDs, std::vector<int32_t>{toscana});

    run("back");
    run("wait 1");
    run("back");
    run("wait 1");
    // From here the app's lookup gets other leads as well and has to pick the user's own. The
    // filter comes back on before siteTrips, which needs it.
    SetEmailFilter(false);
    open("Quioto");
    run("tap Menu/Canvas/Footer/Heart");
    run("await-network 20");
    SetEmailFilter(true);
    EXPECT_EQ(siteTrips(email), sorted({toscana, quioto}));
    EXPECT_EQ(siteTrips(other), std::vector<int32_t>{quioto}) << "the other lead was not written";

    // The second tap takes Quioto out again, and Toscana has to survive the rewrite of the whole
    // list.
    run("tap Menu/Canvas/Footer/Heart");
    run("await-network 20");
    EXPECT_EQ(siteTrips(email), std::vector<int32_t>{toscana});
}
