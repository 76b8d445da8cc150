// Faults that tests inject with --faults: status, delay, cut, trickle, not JSON.
#include "TestClient.h"

#include <fstream>

#include <gtest/gtest.h>

namespace contentservertest {
namespace {

// Posts rules to /__faults and checks how the server's later answers change. Each test gets a
// server process of its own, started with faults switched on, because rules and the request
// journal are state inside the server. The usual path is Inject, then requests through the shared
// client, or through Receive where a broken or slow body matters. A rule holds until its count
// runs out, a rule for the same target replaces it, or a DELETE clears the rules. The first test
// uses a plain server instead, to show that the routes are absent without the flag.
class FaultInjectionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.IsRunning()) << server.Error(); }

    // Insists on 201, so a mistyped rule shows up here and not as a puzzling result later. A
    // failed ASSERT leaves this helper alone; the calling test goes on, already marked as failed.
    void Inject(const std::string& rule) {
        const auto res = client.Post("/__faults", rule, "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 201) << res->body;
    }

    // Bytes of the body that arrived, how many pieces they came in, and whether the
    // transfer ended well.
    struct Received {
        std::string body;
        // Calls of the content receiver, which need not match the server's writes one to one,
        // since the network may join or split them.
        int pieces = 0;
        bool ok = false;
        // Stays 0 when the transfer failed.
        int status = 0;
    };
    // Collects the body through a callback, because a failed transfer yields no response object
    // and the bytes that came before the break would be lost with it.
    Received Receive(const std::string& path) {
        Received r;
        const auto res = client.Get(path, [&](const char* data, std::size_t length) {
            r.body.append(data, length);
            ++r.pieces;
            // Returning false would make httplib cancel the transfer.
            return true;
        });
        r.ok = static_cast<bool>(res);
        if (res) r.status = res->status;
        return r;
    }

    // Declared before the client, which is built from it: members are initialised in order of
    // declaration and destroyed in reverse.
    ContentServerProcess server{{.faults = true}};
    httplib::Client client = ClientFor(server);
};

// Uses TEST and its own server, because the fixture's server has faults on. The last request shows
// that the attempted rule had no effect on the posts.
TEST(FaultRoutesTest, AreAbsentWithoutTheFlag) {
    ContentServerProcess plain;
    ASSERT_TRUE(plain.IsRunning()) << plain.Error();
    auto client = ClientFor(plain);
    const auto add = client.Post("/__faults", R"({"route":"/wp-json/wp/v2/posts","status":500})", "application/json");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->status, 404);
    const auto clear = client.Delete("/__faults");
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->status, 404);
    const auto posts = client.Get("/wp-json/wp/v2/posts");
    ASSERT_TRUE(posts);
    EXPECT_EQ(posts->status, 200);
}

// With times 2, the first two requests get 503 and the third reaches the route again.
TEST_F(FaultInjectionTest, StatusFaultAnswersInsteadOfTheRouteForItsCount) {
    Inject(R"({"route":"/wp-json/wp/v2/posts","status":503,"times":2})");
    for (int i = 0; i < 2; ++i) {
        const auto res = client.Get("/wp-json/wp/v2/posts");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 503);
        // The injected error has the blog's JSON shape, with the status repeated in its data.
        EXPECT_EQ(Member(Member(ParseJson(res->body), "data"), "status"), json::value(503));
    }
    const auto after = client.Get("/wp-json/wp/v2/posts");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);

    // The route does not run, so a refused write leaves nothing behind.
    const std::string token = FetchToken(server);
    // The single use is spent on the create, so the lookup after it reaches the real route and can
    // show that nothing was stored.
    Inject(R"({"route":"/wp-json/wp/v2/leeds","status":500,"times":1})");
    const auto create = client.Post("/wp-json/wp/v2/leeds", Bearer(token),
                                    httplib::Params{{"title", "Ana"}, {"fields[email]", "ana@exemplo.com.br"}});
    ASSERT_TRUE(create);
    EXPECT_EQ(create->status, 500);
    const auto lookup = client.Get("/wp-json/wp/v2/leeds", Bearer(token));
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->body, "[]");
}

TEST_F(FaultInjectionTest, DelayHoldsTheAnswerUntilCleared) {
    Inject(R"({"route":"/wp-json/wp/v2/posts","delay_ms":3000})");
    // Zero seconds and 300000 microseconds: the client gives up after 0.3 s, well before the 3 s
    // delay ends.
    client.set_read_timeout(0, 300000);
    const auto held = client.Get("/wp-json/wp/v2/posts");
    EXPECT_FALSE(held);
    EXPECT_EQ(held.error(), httplib::Error::Read);

    ASSERT_TRUE(client.Delete("/__faults"));
    client.set_read_timeout(10);
    const auto res = client.Get("/wp-json/wp/v2/posts");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST_F(FaultInjectionTest, CutClosesTheConnectionAfterTheGivenBytes) {
    {
        // The inner block closes the file, and so flushes it, before the server is asked for it.
        // At 1 MiB it is longer than the 200000 bytes after which it is cut.
        std::ofstream out(server.DataDir() / "videos" / "longo.mp4", std::ios::binary);
        out << std::string(1024 * 1024, 'v');
    }
    const struct {
        const char* route;
        const char* path;
        // Must be smaller than the body, or there would be nothing to cut. Zero breaks off before
        // the first byte of the body.
        std::size_t cut;
    } cases[] = {
        {"/wp-json/wp/v2/posts", "/wp-json/wp/v2/posts", 100},
        {"/videos/", "/videos/2019/longo.mp4", 200000},
        {"/wp-json/wp/v2/media", "/wp-json/wp/v2/media/2102", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Rules of earlier cases stay in force, which does no harm because the three routes do not
        // overlap.
        Inject(std::string(R"({"route":")") + c.route + R"(","cut_after":)" + std::to_string(c.cut) + "}");
        const Received r = Receive(c.path);
        EXPECT_FALSE(r.ok) << "a cut body must not arrive as a whole answer";
        EXPECT_EQ(r.body.size(), c.cut);
    }
}

// Takes the same answer once at full speed for comparison; the slowed one must differ in timing,
// not in content.
TEST_F(FaultInjectionTest, TrickleSendsTheWholeBodyInSmallPieces) {
    const Received normal = Receive("/wp-json/wp/v2/posts?per_page=1");
    ASSERT_TRUE(normal.ok);
    Inject(R"({"route":"/wp-json/wp/v2/posts","trickle_bps":8000})");
    const Received slow = Receive("/wp-json/wp/v2/posts?per_page=1");
    ASSERT_TRUE(slow.ok);
    EXPECT_EQ(slow.status, 200);
    EXPECT_TRUE(slow.body == normal.body);
    // Pieces of 400 bytes, sent 50 ms apart, arrive one by one.
    EXPECT_GE(slow.pieces, static_cast<int>(normal.body.size() / 400) / 2);
}

TEST_F(FaultInjectionTest, NotJsonReplacesTheBodyOfMatchingRoutesOnly) {
    // The route is matched as a prefix, so this also takes the longer feed address below, whatever
    // its query.
    Inject(R"({"route":"/v1/users","not_json":true})");
    const auto feed = client.Get("/v1/users/self/media/recent?count=100&access_token=" + server.InstagramToken());
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->status, 200);
    EXPECT_FALSE(feed->body.empty());
    // Null is what shows that the text could not be parsed; the posts, under no rule, still parse
    // to an array.
    EXPECT_TRUE(ParseJson(feed->body).is_null());

    const auto posts = client.Get("/wp-json/wp/v2/posts");
    ASSERT_TRUE(posts);
    EXPECT_TRUE(ParseJson(posts->body).is_array());

    // A body of the test's choosing, the status of the route kept.
    Inject(R"({"route":"/apiv2/","body":"enviado "})");
    const auto contact = client.Post("/apiv2/?contato", "name=Ana&email=a%40b.com&msg=Oi", "application/x-www-form-urlencoded");
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->status, 200);
    EXPECT_EQ(contact->body, "enviado ");
}

TEST_F(FaultInjectionTest, ABodyAnswersInPlaceOfTheRoute) {
    Inject(R"({"route":"/wp-json/wp/v2/posts","body":"[]"})");
    // Two hex digits give one byte, so these 20 digits make a body of 10 bytes. Hex is needed
    // because the byte AF alone is not valid UTF-8 and so cannot stand in the rule's JSON text. A
    // status may be given along with a body; the rule above leaves it out and the answer stays
    // 200.
    Inject(R"({"route":"/v1/users/","body_hex":"7b2261223a2243af227d","status":202})");
    const auto posts = client.Get("/wp-json/wp/v2/posts");
    const auto feed = client.Get("/v1/users/self/media/recent?access_token=" + server.InstagramToken());
    ASSERT_TRUE(posts && feed);
    EXPECT_EQ(posts->status, 200);
    EXPECT_EQ(posts->body, "[]");
    EXPECT_EQ(feed->status, 202);
    EXPECT_EQ(feed->body, "{\"a\":\"C\xAF\"}") << "bytes as given, even those that are no UTF-8";
}

// The media request matches both prefixes and takes the longer one, with the later status, 504.
// The posts match "/wp-json/" alone and get 500, and the feed matches neither.
TEST_F(FaultInjectionTest, LongestRouteWinsAndANewRuleReplacesTheOld) {
    Inject(R"({"route":"/wp-json/","status":500})");
    Inject(R"({"route":"/wp-json/wp/v2/media","status":502})");
    Inject(R"({"route":"/wp-json/wp/v2/media","status":504})");
    const auto media = client.Get("/wp-json/wp/v2/media/2102");
    const auto posts = client.Get("/wp-json/wp/v2/posts");
    const auto feed = client.Get("/v1/users/self/media/recent?access_token=" + server.InstagramToken());
    ASSERT_TRUE(media && posts && feed);
    EXPECT_EQ(media->status, 504);
    EXPECT_EQ(posts->status, 500);
    EXPECT_EQ(feed->status, 200);

    const auto cleared = client.Delete("/__faults");
    ASSERT_TRUE(cleared);
    // Three rules were sent but two are held, as the 504 rule took the place of the 502 one.
    EXPECT_EQ(Member(ParseJson(cleared->body), "cleared"), json::value(2));
    const auto restored = client.Get("/wp-json/wp/v2/media/2102");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->status, 200);
}

// The app's three lead requests share a path; a rule can take the lookup, the create or an
// update alone, by method and by an exact path.
TEST_F(FaultInjectionTest, LeadLookupCreateAndUpdateFailOrWaitSeparately) {
    // Fetched before the first rule is set and used by all three requests.
    const std::string token = FetchToken(server);
    // Repeating the same lead gives 201 again, which the table below counts on.
    auto create = [&] {
        return client.Post("/wp-json/wp/v2/leeds", Bearer(token),
                           httplib::Params{{"title", "Ana"}, {"fields[email]", "ana@exemplo.com.br"}, {"status", "publish"}});
    };
    auto lookup = [&] {
        return client.Get("/wp-json/wp/v2/leeds",
                          httplib::Params{{"filter[meta_key]", "email"}, {"filter[meta_value]", "ana@exemplo.com.br"}},
                          Bearer(token));
    };
    const auto first = create();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 201);
    // The update goes to the lead's own address, so it needs the id from the first create.
    const std::string update = "/wp-json/wp/v2/leeds/" + std::to_string(Member(ParseJson(first->body), "id").as_int64());
    auto write = [&] { return client.Post(update, Bearer(token), httplib::Params{{"viagens", "12"}}); };

    // The first rule covers both addresses but takes GET alone. The second needs "exact": as a
    // plain prefix it would also catch the update under /leeds/ and its id. The third ends in a
    // slash, so the create's address, which has none, does not match.
    const struct {
        const char* rule;
        int lookup, create, update;
    } cases[] = {
        {R"({"route":"/wp-json/wp/v2/leeds","method":"GET","status":500})", 500, 201, 200},
        {R"({"route":"/wp-json/wp/v2/leeds","method":"POST","exact":true,"status":502})", 200, 502, 200},
        {R"({"route":"/wp-json/wp/v2/leeds/","method":"POST","status":503})", 200, 201, 503},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // The rules differ in method and address, so an earlier one would otherwise stay in force
        // beside the next.
        ASSERT_TRUE(client.Delete("/__faults"));
        Inject(c.rule);
        const auto l = lookup();
        const auto cr = create();
        const auto u = write();
        ASSERT_TRUE(l && cr && u);
        EXPECT_EQ(l->status, c.lookup);
        EXPECT_EQ(cr->status, c.create);
        EXPECT_EQ(u->status, c.update);
    }

    // A delay of the update alone: the lookup answers at once meanwhile.
    ASSERT_TRUE(client.Delete("/__faults"));
    Inject(R"({"route":"/wp-json/wp/v2/leeds/","method":"POST","delay_ms":3000})");
    client.set_read_timeout(0, 300000);
    EXPECT_FALSE(write());
    // Still runs under the 0.3 s limit, so it would fail if the held update kept the server from
    // answering others.
    const auto quick = lookup();
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->status, 200);
}

TEST_F(FaultInjectionTest, TheJournalKeepsQueriesAndFormsInOrderAndNoSecret) {
    // Empties the journal first, so that the three entries counted below are the requests made
    // here.
    ASSERT_TRUE(client.Delete("/__requests"));
    const auto token = client.Post("/wp-json/jwt-auth/v1/token",
                                   httplib::Params{{"username", server.ServiceUser()}, {"password", server.ServicePassword()}});
    ASSERT_TRUE(token);
    ASSERT_TRUE(client.Post("/apiv2/?contato", "name=Ana+Lu&email=ana%40exemplo.com.br&msg=Ol%C3%A1",
                            "application/x-www-form-urlencoded"));
    ASSERT_TRUE(client.Get("/wp-json/wp/v2/leeds?filter%5Bmeta_key%5D=email&filter%5Bmeta_value%5D=a%2Bb%40c.com"));
    const auto seen = client.Get("/__requests");
    ASSERT_TRUE(seen);
    // Searches the raw text, so the password may not turn up in any field of any entry.
    EXPECT_EQ(seen->body.find(server.ServicePassword()), std::string::npos);
    const json::value entries = ParseJson(seen->body);
    ASSERT_TRUE(entries.is_array());
    ASSERT_EQ(entries.as_array().size(), 3u);
    // Turns a journal list of [name, value] arrays into pairs. Comparing vectors, not maps, makes
    // the order count.
    const auto pairs = [](const json::value& list) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& p : list.as_array())
            out.emplace_back(std::string(p.as_array()[0].as_string()), std::string(p.as_array()[1].as_string()));
        return out;
    };
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const auto& all = entries.as_array();
    EXPECT_EQ(pairs(Member(all[0], "form")), (Pairs{{"password", "[redacted]"}, {"username", server.ServiceUser()}}) )
        << "httplib sends a Params map sorted by name";
    EXPECT_EQ(Text(all[1], "method"), "POST");
    EXPECT_EQ(Text(all[1], "path"), "/apiv2/");
    // A name without "=" is kept, with an empty value.
    EXPECT_EQ(pairs(Member(all[1], "query")), (Pairs{{"contato", ""}}));
    // Values are stored decoded: "+" becomes a space and %C3%A1 becomes "á".
    EXPECT_EQ(pairs(Member(all[1], "form")), (Pairs{{"name", "Ana Lu"}, {"email", "ana@exemplo.com.br"}, {"msg", "Olá"}}));
    // %2B must end up as a plus sign; decoding twice would turn it into a space.
    EXPECT_EQ(pairs(Member(all[2], "query")), (Pairs{{"filter[meta_key]", "email"}, {"filter[meta_value]", "a+b@c.com"}}));

    const auto cleared = client.Delete("/__requests");
    ASSERT_TRUE(cleared);
    // Still three: reading the journal adds no entry to it.
    EXPECT_EQ(Member(ParseJson(cleared->body), "cleared"), json::value(3));
}

TEST_F(FaultInjectionTest, BadRulesAre400) {
    // Covers bodies that are no rule object, a missing or slashless route, numbers out of range,
    // wrong types, a misspelt key, hex of odd length or with other letters, both kinds of body at
    // once, and methods that are not accepted, lower-case "get" among them.
    for (const char* rule : {
             "not json",
             "[]",
             R"({"status":500})",
             R"({"route":"wp-json","status":500})",
             R"({"route":"/x","status":42})",
             R"({"route":"/x","status":600})",
             R"({"route":"/x","times":0})",
             R"({"route":"/x","delay_ms":-5})",
             R"({"route":"/x","not_json":"yes"})",
             R"({"route":"/x","stauts":500})",
             R"({"route":"/x","body":5})",
             R"({"route":"/x","body_hex":"abc"})",
             R"({"route":"/x","body_hex":"zz"})",
             R"({"route":"/x","body":"","body_hex":""})",
             R"({"route":"/x","method":"PUT"})",
             R"({"route":"/x","method":"get"})",
             R"({"route":"/x","exact":1})",
             R"({"route":"/x","body":false})",
         }) {
        SCOPED_TRACE(rule);
        const auto res = client.Post("/__faults", rule, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_FALSE(Text(ParseJson(res->body), "error").empty());
    }
    const auto cleared = client.Delete("/__faults");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(Member(ParseJson(cleared->body), "cleared"), json::value(0)) << "a refused rule must not be kept";
}

}  // namespace
}  // namespace contentservertest
