// The service token, the bearer checks, lead records and trip terms.
#include "TestClient.h"

#include <regex>

#include <gtest/gtest.h>

namespace contentservertest {
namespace {

// Google Test builds a fresh fixture for each test, so each test talks to a server process of its
// own with a token issued by that process. Tests that count leads rely on this: they expect only
// the leads they created themselves.
class LeadRoutesTest : public ::testing::Test {
protected:
    // A fatal failure here makes Google Test skip the test body, so the bodies can use the server
    // and the token without checking them again.
    void SetUp() override {
        ASSERT_TRUE(server.IsRunning()) << server.Error();
        token = FetchToken(server);
        ASSERT_FALSE(token.empty());
    }

    // Hands back the raw result, so the same helper serves tests that expect a 201 and tests that
    // expect a 400.
    httplib::Result CreateLead(const httplib::Params& form) {
        return client.Post("/wp-json/wp/v2/leeds", Bearer(token), form);
    }
    // `viagens` is a comma-separated list of trip ids such as "12,2"; an empty text still sends
    // the field, only without ids. The "publish" status matters: a lead created without it is a
    // draft, which FindByEmail does not see.
    httplib::Params Registration(const std::string& name, const std::string& email, const std::string& viagens) {
        return {{"title", name},
                {"fields[email]", email},
                {"fields[receber_novidades]", "true"},
                {"status", "publish"},
                {"viagens", viagens}};
    }
    // Sends both filter parameters, since the route answers 400 when only one is present. A failed
    // lookup is recorded as a test failure and gives an empty array; without that record, a test
    // expecting no leads would pass on a refused request. ADD_FAILURE is used because the ASSERT
    // macros cannot return from a function with a result.
    json::array FindByEmail(const std::string& email) {
        const auto res = client.Get("/wp-json/wp/v2/leeds",
                                    httplib::Params{{"filter[meta_key]", "email"}, {"filter[meta_value]", email}},
                                    Bearer(token));
        if (!res || res->status != 200) {
            ADD_FAILURE() << "lookup failed: " << (res ? res->body : httplib::to_string(res.error()));
            return {};
        }
        const json::value leads = ParseJson(res->body);
        return leads.is_array() ? leads.as_array() : json::array{};
    }
    // Anything but an array gives an empty list, so a missing member and an empty one look the
    // same here. The elements must be integers, because as_int64 does not convert from text.
    static std::vector<std::int64_t> Ids(const json::value& list) {
        std::vector<std::int64_t> ids;
        if (list.is_array()) {
            for (const auto& v : list.as_array()) ids.push_back(v.as_int64());
        }
        return ids;
    }

    // Must stay declared before `client`: members are initialised in this order, and the client's
    // initialiser reads the server's address. Destruction runs the other way, so the client goes
    // before the server.
    ContentServerProcess server;
    httplib::Client client = ClientFor(server);
    std::string token;
};

TEST_F(LeadRoutesTest, TokenAnswerHasTheCredentialsKeys) {
    const auto res = client.Post("/wp-json/jwt-auth/v1/token",
                                 httplib::Params{{"username", server.ServiceUser()}, {"password", server.ServicePassword()}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const json::value credentials = ParseJson(res->body);
    // Checks the shape only: three non-empty parts of base64url characters joined by dots.
    // regex_match has to cover the whole text, so padding or stray blanks would fail.
    EXPECT_TRUE(std::regex_match(Text(credentials, "token"), std::regex(R"([\w-]+\.[\w-]+\.[\w-]+)")));
    for (const char* key : {"user_email", "user_nicename", "user_display_name"}) {
        // Text gives an empty string for a member that is absent or not a string, so this one
        // check covers both of those and an empty value.
        EXPECT_FALSE(Text(credentials, key).empty()) << key;
    }
}

TEST_F(LeadRoutesTest, TokenIsRefusedWith403ForWrongOrMissingCredentials) {
    // The two wrong-credential cases expect the same code, so the code does not tell which half
    // was wrong. The empty form lacks both fields and must be reported for the username, which
    // fixes the order of the checks.
    const struct {
        const char* name;
        httplib::Params form;
        const char* code;
    } cases[] = {
        {"wrong password", {{"username", server.ServiceUser()}, {"password", "not-it"}}, "[jwt_auth] invalid_credentials"},
        {"wrong user", {{"username", "someone"}, {"password", server.ServicePassword()}}, "[jwt_auth] invalid_credentials"},
        {"no password", {{"username", server.ServiceUser()}}, "[jwt_auth] empty_password"},
        {"empty form", {}, "[jwt_auth] empty_username"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto res = client.Post("/wp-json/jwt-auth/v1/token", c.form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403);
        const json::value error = ParseJson(res->body);
        EXPECT_EQ(Text(error, "code"), c.code);
        // The error body repeats the HTTP status as a number under data.status; a text "403" would
        // not compare equal.
        EXPECT_EQ(Member(Member(error, "data"), "status"), json::value(403));
        EXPECT_TRUE(Member(error, "token").is_null());
    }
}

TEST_F(LeadRoutesTest, LeadRoutesNeedAValidBearerAndABadOneIsRefusedEverywhere) {
    // One character in the middle of the signature, and one in its last character's
    // unused bits (which must not pass for the same signature).
    std::string tampered = token;
    // A reference into `tampered`, so the next line changes the string itself. The signature is
    // the token's last part, which is why the position is counted from the end. Choosing 'B' when
    // the character is already 'A' makes sure the token really changes.
    char& middle = tampered[tampered.size() - 10];
    middle = middle == 'A' ? 'B' : 'A';
    static const std::string kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string respelled = token;
    // XOR with 1 flips the lowest of the six bits a character stands for: 'Q' at index 16 becomes
    // 'R' at 17, and the index stays within 0 to 63. A 32-byte signature, for example, takes 43
    // characters, 258 bits for 256, so its last two bits carry nothing. A lenient decoder would
    // read both spellings as the same bytes.
    respelled.back() = kBase64Url[kBase64Url.find(respelled.back()) ^ 1];
    // A request without a bearer token, including one with another scheme, is expected to get 401;
    // a bearer token that fails verification gets 403.
    const struct {
        const char* name;
        httplib::Headers headers;
        int status;
        const char* code;
    } credentials[] = {
        {"no header", {}, 401, "rest_forbidden"},
        {"other scheme", {{"Authorization", "Basic dXNlcjpwYXNz"}}, 401, "rest_forbidden"},
        {"garbage", Bearer("not-a-token"), 403, "jwt_auth_invalid_token"},
        {"tampered signature", Bearer(tampered), 403, "jwt_auth_invalid_token"},
        {"respelled signature", Bearer(respelled), 403, "jwt_auth_invalid_token"},
    };
    for (const auto& c : credentials) {
        SCOPED_TRACE(c.name);
        // All four requests are sent before any is checked. This test has created no lead, so the
        // two requests for lead 1 also show that the credentials are judged before the id is
        // looked up; otherwise they could answer 404.
        const httplib::Result answers[] = {
            client.Get("/wp-json/wp/v2/leeds", c.headers),
            client.Get("/wp-json/wp/v2/leeds/1", c.headers),
            client.Post("/wp-json/wp/v2/leeds", c.headers, Registration("Ana", "ana@exemplo.com.br", "")),
            client.Post("/wp-json/wp/v2/leeds/1", c.headers, httplib::Params{{"viagens", "2"}}),
        };
        for (const auto& res : answers) {
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status);
            EXPECT_EQ(Text(ParseJson(res->body), "code"), c.code);
        }
        // Public routes answer without a token, and refuse a bad one as the token plug-in does.
        for (const char* path : {"/wp-json/wp/v2/posts", "/wp-json/wp/v2/viagens", "/wp-json/wp/v2/media/2102"}) {
            const auto res = client.Get(path, c.headers);
            ASSERT_TRUE(res);
            // The 401 cases carry no bearer token, so a public route treats them as anonymous and
            // answers 200. Only a bearer token that is present and bad turns into a 403.
            EXPECT_EQ(res->status, c.status == 403 ? 403 : 200) << path;
        }
    }
    EXPECT_TRUE(FindByEmail("ana@exemplo.com.br").empty()) << "a refused create must store nothing";
}

TEST_F(LeadRoutesTest, ExpiredTokenAndAnotherServersTokenAreRefused) {
    // A lifetime of zero seconds makes a token expired as soon as it is issued, so the test needs
    // no waiting.
    ContentServerProcess shortLived({.tokenTtlSeconds = 0});
    ASSERT_TRUE(shortLived.IsRunning()) << shortLived.Error();
    const std::string expired = FetchToken(shortLived);
    ASSERT_FALSE(expired.empty());
    const std::string foreign = FetchToken(shortLived);

    auto shortClient = ClientFor(shortLived);
    // The second path is public, yet an expired token is refused there too instead of being
    // ignored.
    for (const char* path : {"/wp-json/wp/v2/leeds", "/wp-json/wp/v2/posts"}) {
        const auto res = shortClient.Get(path, Bearer(expired));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403) << path;
        EXPECT_EQ(Text(ParseJson(res->body), "message"), "Expired token");
    }

    // Signed under the other server's key: refused here whatever its expiry says.
    const auto other = client.Get("/wp-json/wp/v2/leeds", Bearer(foreign));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 403);
    // This token comes from the zero-lifetime server, so it is expired as well. Getting the
    // signature message rather than "Expired token" shows that the signature is checked first.
    EXPECT_EQ(Text(ParseJson(other->body), "message"), "Signature verification failed");
}

TEST_F(LeadRoutesTest, RegistrationCreatesALeadThatIsFoundByEmail) {
    // Establishes that the address is unknown beforehand, so the lead found further down can only
    // come from this test's create.
    EXPECT_TRUE(FindByEmail("ana.souza@exemplo.com.br").empty());

    const auto res = CreateLead(Registration("Ana Souza", "ana.souza@exemplo.com.br", "12"));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201);
    const json::value created = ParseJson(res->body);
    ASSERT_TRUE(created.is_object()) << "one lead, as the site answers: " << res->body;

    // E-mails compare without regard to case, as on the site.
    const json::array found = FindByEmail("Ana.Souza@Exemplo.com.br");
    ASSERT_EQ(found.size(), 1u);
    const json::value& lead = found[0];
    EXPECT_EQ(Member(lead, "id"), Member(created, "id"));
    EXPECT_EQ(Text(lead, "type"), "leeds");
    EXPECT_EQ(Text(lead, "status"), "publish");
    EXPECT_EQ(Text(Member(lead, "title"), "rendered"), "Ana Souza");
    // Only the format is checked, since the time of creation varies: date and time joined by "T",
    // with no fraction and no zone suffix.
    EXPECT_TRUE(std::regex_match(Text(lead, "date_gmt"), std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})")));
    // The braces make a list holding the single id 12; with parentheses it would be twelve zeros.
    EXPECT_EQ(Ids(Member(lead, "viagens")), std::vector<std::int64_t>{12});
    const json::value& acf = Member(lead, "acf");
    EXPECT_EQ(Text(acf, "email"), "ana.souza@exemplo.com.br");
    EXPECT_EQ(Member(acf, "receber_novidades"), json::value("1")) << "the custom-field layer's flag text";
    // The form's "viagens" set the lead's terms, not this custom field, which therefore stays
    // empty and is answered as false rather than as an empty list.
    EXPECT_EQ(Member(acf, "viagens_de_interesse"), json::value(false)) << "an empty custom field";
}

// Sends "viagens" as an empty text, which must be accepted as no trips rather than refused as a
// malformed id.
TEST_F(LeadRoutesTest, RegistrationWithNoWaitingTripHasNoTrips) {
    ASSERT_EQ(CreateLead(Registration("Bia", "bia@exemplo.com.br", ""))->status, 201);
    const json::array found = FindByEmail("bia@exemplo.com.br");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(Ids(Member(found[0], "viagens")).empty());
    EXPECT_EQ(Member(Member(found[0], "acf"), "viagens_de_interesse"), json::value(false));
}

TEST_F(LeadRoutesTest, WithoutTheFilterParametersEveryLeadIsListedAndAnUnknownEmailFindsNone) {
    for (const char* email : {"um@exemplo.com.br", "dois@exemplo.com.br"})
        ASSERT_EQ(CreateLead(Registration("X", email, ""))->status, 201);
    const auto all = client.Get("/wp-json/wp/v2/leeds", Bearer(token));
    ASSERT_TRUE(all);
    ASSERT_EQ(all->status, 200);
    // The exact count holds because the fixture's server starts without leads.
    EXPECT_EQ(ParseJson(all->body).as_array().size(), 2u);
    EXPECT_TRUE(FindByEmail("tres@exemplo.com.br").empty());
    EXPECT_TRUE(FindByEmail("um@exemplo.com").empty()) << "the whole address is compared";
}

TEST_F(LeadRoutesTest, LeadsWithoutStatusAreDraftsAndLeadsWithoutFieldsHaveAnEmptyAcf) {
    const auto draft = CreateLead({{"title", "Rascunho"}, {"fields[email]", "rascunho@exemplo.com.br"}});
    ASSERT_TRUE(draft);
    ASSERT_EQ(draft->status, 201);
    EXPECT_EQ(Text(ParseJson(draft->body), "status"), "draft");
    EXPECT_TRUE(FindByEmail("rascunho@exemplo.com.br").empty()) << "drafts are not listed";

    // Leaves out every custom field, the e-mail included, and is still accepted.
    const auto bare = CreateLead({{"title", "Sem campos"}, {"status", "publish"}});
    ASSERT_TRUE(bare);
    ASSERT_EQ(bare->status, 201);
    // With no custom fields the member is an empty array, not an empty object, so a reader cannot
    // assume that "acf" is an object.
    EXPECT_EQ(Member(ParseJson(bare->body), "acf"), json::value(json::array{}));
}

TEST_F(LeadRoutesTest, WithoutTheEmailFilterEveryLeadIsListed) {
    // Runs a second server beside the fixture's, because the option is given at start. It needs
    // its own token: one from the fixture's server is signed with a different key.
    ContentServerProcess unfiltered({.extraArgs = {"--no-email-filter"}});
    ASSERT_TRUE(unfiltered.IsRunning()) << unfiltered.Error();
    auto other = ClientFor(unfiltered);
    const std::string otherToken = FetchToken(unfiltered);
    for (const char* email : {"um@exemplo.com.br", "dois@exemplo.com.br"}) {
        ASSERT_EQ(other.Post("/wp-json/wp/v2/leeds", Bearer(otherToken), Registration("X", email, ""))->status, 201);
    }
    const auto res = other.Get("/wp-json/wp/v2/leeds",
                               httplib::Params{{"filter[meta_key]", "email"}, {"filter[meta_value]", "um@exemplo.com.br"}},
                               Bearer(otherToken));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(ParseJson(res->body).as_array().size(), 2u);
}

TEST_F(LeadRoutesTest, TripsOfInterestAreAFieldOfTheirOwnAndAPasswordFieldIsThePostsPassword) {
    const auto res = CreateLead({{"username", server.ServiceUser()},
                                 {"password", server.ServicePassword()},
                                 {"title", "test_user"},
                                 {"fields[email]", "dev@exemplo.com.br"},
                                 {"fields[viagens_de_interesse]", "3,2,99"},
                                 {"fields[receber_novidades]", "true"},
                                 {"status", "publish"}});
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201);
    const json::value created = ParseJson(res->body);
    ASSERT_TRUE(created.is_object());
    EXPECT_TRUE(Ids(Member(created, "viagens")).empty()) << "the custom field does not set the terms";
    // Refers into `created`, which must stay alive while `interest` is used.
    const json::value& interest = Member(Member(created, "acf"), "viagens_de_interesse");
    ASSERT_TRUE(interest.is_array());
    // Three ids were sent, "3,2,99". Term 99 does not exist, so records for 3 and 2 remain; unlike
    // the "viagens" list, they are whole term records and not bare ids.
    ASSERT_EQ(interest.as_array().size(), 2u) << "an id with no term has no term record";
    EXPECT_EQ(Member(interest.as_array()[0], "term_id"), json::value(3));
    EXPECT_EQ(Text(interest.as_array()[1], "name"), "Maldivas");
    EXPECT_EQ(Text(interest.as_array()[1], "taxonomy"), "viagens");
    // As on the site: a form's "password" becomes the post's password, answered in the clear.
    EXPECT_EQ(Text(created, "password"), server.ServicePassword());
    // Reads the lead back through the lookup, to show that the password was stored and not just
    // echoed by the create. at(0) throws on an empty array, which fails the test instead of
    // reading past the end.
    EXPECT_EQ(Text(FindByEmail("dev@exemplo.com.br").at(0), "password"), server.ServicePassword());
}

TEST_F(LeadRoutesTest, UpdateReplacesTheWholeTripList) {
    const auto res = CreateLead(Registration("Caio", "caio@exemplo.com.br", "5"));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201);
    const std::string path = "/wp-json/wp/v2/leeds/" + std::to_string(Member(ParseJson(res->body), "id").as_int64());
    // The steps run in order on the same lead, each starting from what the one before left. The
    // lead begins with trip 5, so an update that merged instead of replacing would still show 5
    // after the first step.
    const struct {
        const char* viagens;
        std::vector<std::int64_t> expected;
    } steps[] = {
        {"12,7,30", {30, 7, 12}},  // in the order of the terms' names: Islândia, Quioto, Toscana
        {"99,2", {2}},             // an id with no term is dropped
        {"", {}},                  // an empty text clears the list
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.viagens);
        const auto update = client.Post(path, Bearer(token), httplib::Params{{"viagens", step.viagens}});
        ASSERT_TRUE(update);
        ASSERT_EQ(update->status, 200) << update->body;
        // Checks the stored lead through a new lookup, not the answer to the update.
        const json::array found = FindByEmail("caio@exemplo.com.br");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(Ids(Member(found[0], "viagens")), step.expected);
        EXPECT_EQ(Text(Member(found[0], "acf"), "email"), "caio@exemplo.com.br") << "other fields stay";
    }
}

// Expected counts: trip 12 is chosen by both Duda and Edu, which gives 2; trip 2 only by Duda,
// which gives 1; trip 3 by nobody, which gives 0.
TEST_F(LeadRoutesTest, TermsListTheTripsWithTheirLeadCounts) {
    ASSERT_EQ(CreateLead(Registration("Duda", "duda@exemplo.com.br", "12,2"))->status, 201);
    ASSERT_EQ(CreateLead(Registration("Edu", "edu@exemplo.com.br", "12"))->status, 201);
    // Sent without a token, since the terms are a public route.
    const auto res = client.Get("/wp-json/wp/v2/viagens");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const json::value terms = ParseJson(res->body);
    ASSERT_TRUE(terms.is_array());
    ASSERT_GE(terms.as_array().size(), 5u);
    std::map<std::int64_t, std::int64_t> counts;
    std::string previous;
    for (const auto& term : terms.as_array()) {
        // Strictly less, starting from an empty text: this rules out duplicate and empty names as
        // well as a wrong order. The comparison is by bytes, not by the rules of a language.
        EXPECT_LT(previous, Text(term, "name")) << "sorted by name";
        previous = Text(term, "name");
        for (const char* key : {"description", "link", "name", "slug"}) EXPECT_TRUE(Member(term, key).is_string()) << key;
        EXPECT_EQ(Text(term, "taxonomy"), "viagens");
        counts[Member(term, "id").as_int64()] = Member(term, "count").as_int64();
    }
    EXPECT_EQ(counts[12], 2);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(counts[3], 0);
}

TEST_F(LeadRoutesTest, BadLeadRequestsAre400AndStoreNothing) {
    // Each form has a single bad field beside a good title and e-mail, so the 400 can only come
    // from that field. In "2,x" the valid id 2 does not save the list.
    const struct {
        const char* name;
        httplib::Params form;
    } creates[] = {
        {"trip id not a number", {{"title", "Fabi"}, {"fields[email]", "fabi@exemplo.com.br"}, {"viagens", "2,x"}}},
        {"negative trip id", {{"title", "Fabi"}, {"fields[email]", "fabi@exemplo.com.br"}, {"viagens", "-1"}}},
        {"flag not a boolean",
         {{"title", "Fabi"}, {"fields[email]", "fabi@exemplo.com.br"}, {"fields[receber_novidades]", "talvez"}}},
        {"unknown status", {{"title", "Fabi"}, {"fields[email]", "fabi@exemplo.com.br"}, {"status", "apagado"}}},
    };
    for (const auto& c : creates) {
        SCOPED_TRACE(c.name);
        const auto res = CreateLead(c.form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(Text(ParseJson(res->body), "code"), "rest_invalid_param");
    }
    EXPECT_TRUE(FindByEmail("fabi@exemplo.com.br").empty());

    // In turn: a filter on a key other than the e-mail, a key without a value, and a value without
    // a key. %5B and %5D are the brackets, %40 the at sign.
    for (const char* query : {"?filter%5Bmeta_key%5D=title&filter%5Bmeta_value%5D=Fabi", "?filter%5Bmeta_key%5D=email",
                              "?filter%5Bmeta_value%5D=fabi%40exemplo.com.br"}) {
        SCOPED_TRACE(query);
        const auto res = client.Get(std::string("/wp-json/wp/v2/leeds") + query, Bearer(token));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
    }
    // The form itself is valid, so the 404 concerns only the unknown id.
    const auto missing = client.Post("/wp-json/wp/v2/leeds/424242", Bearer(token), httplib::Params{{"viagens", "2"}});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(Text(ParseJson(missing->body), "code"), "rest_post_invalid_id");
}

TEST_F(LeadRoutesTest, LookupValuesAreDataNotSql) {
    ASSERT_EQ(CreateLead(Registration("Gabi", "gabi@exemplo.com.br", ""))->status, 201);
    // Each text would match Gabi's lead if it were pasted into a query or used as a pattern: the
    // first adds a condition that is always true, "%" matches anything under LIKE, and the last
    // closes the quote after the real address and comments out the rest.
    for (const char* email : {"x' OR '1'='1", "%", "gabi@exemplo.com.br' --"}) {
        SCOPED_TRACE(email);
        EXPECT_TRUE(FindByEmail(email).empty());
    }
    // The plain address still finds the lead, so the empty results above do not come from a lookup
    // that finds nothing at all.
    EXPECT_EQ(FindByEmail("gabi@exemplo.com.br").size(), 1u);
}

TEST_F(LeadRoutesTest, LeadsAndTokensSurviveARestart) {
    ASSERT_EQ(CreateLead(Registration("Helo", "helo@exemplo.com.br", "23"))->status, 201);
    const std::filesystem::path data = server.DataDir();
    const std::string password = server.ServicePassword();
    // The first process ends before the second opens the same folder, so whatever the second one
    // knows was read from disk.
    ASSERT_TRUE(server.Stop());

    ContentServerProcess again({.servicePassword = password, .dataDir = data});
    ASSERT_TRUE(again.IsRunning()) << again.Error();
    auto againClient = ClientFor(again);
    // The old token still verifies: the signing key is kept in the data folder.
    const auto res = againClient.Get(
        "/wp-json/wp/v2/leeds?filter%5Bmeta_key%5D=email&filter%5Bmeta_value%5D=helo%40exemplo.com.br", Bearer(token));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const json::value leads = ParseJson(res->body);
    ASSERT_TRUE(leads.is_array() && leads.as_array().size() == 1) << res->body;
    EXPECT_EQ(Ids(Member(leads.as_array()[0], "viagens")), std::vector<std::int64_t>{23});
}

}  // namespace
}  // namespace contentservertest
