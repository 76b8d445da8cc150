#include <gtest/gtest.h>

#include <fstream>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "net/Credentials.h"
#include "net/TripController.h"
#include "tests/net/NetTestSupport.h"

using namespace velunor_test;
using BlogAPI::Credentials;

namespace {
// A file that cannot be opened gives an empty string, so a database without a separate "-wal" file
// can still be searched.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

class CredentialsTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        LoadScene("Main");
    }
};

TEST_F(CredentialsTest, TokenIsFetchedOnceAndKeptOutOfLogAndSettings) {
    std::string token;
    Credentials::GetCredentials([&](const Credentials& c) { token = c.token; });
    // The first call returns before the answer is there; the callback runs later, during a frame.
    EXPECT_TRUE(token.empty());
    ASSERT_TRUE(RunUntil([&] { return !token.empty(); }));

    // The second call answers at once, without a request (the server is told to refuse it).
    AddFault(R"({"route":"/wp-json/jwt-auth/v1/token","status":500})");
    std::string again;
    Credentials::GetCredentials([&](const Credentials& c) { again = c.token; });
    // Compared without running a frame in between, so the callback must have run inside the call
    // itself.
    EXPECT_EQ(again, token);

    // Puts an entry in the settings, so that the loop over them has something to check.
    runtime->GetSettings().WriteText("UserEmail", "someone@example.test");
    for (const auto& line : log->Lines()) EXPECT_EQ(line.message.find(token), std::string::npos) << line.message;
    for (const auto& entry : runtime->GetSettings().Entries()) EXPECT_EQ(entry.value.find(token), std::string::npos);
}

TEST_F(CredentialsTest, TheLeadFormCarriesNoAccountAndTheLoggedAnswerNoSecret) {
    auto* dev = runtime->GetScenes().Active()->CreateRoot("Dev")->Add<BlogAPI::TripController>();
    engine::Handle<BlogAPI::TripController> handle = dev;
    dev->email = "no-account@example.test";
    dev->PostLeeds();
    ASSERT_TRUE(RunUntil([&] { return !handle->IsWaiting(); }));
    // Waiting also ends when the request fails, so the error is checked before leeds is read.
    ASSERT_TRUE(handle->GetLastError().empty()) << handle->GetLastError();
    ASSERT_EQ(handle->leeds->size(), 1u);
    const std::string password = server->ServicePassword();
    for (const auto& line : log->Lines()) EXPECT_EQ(line.message.find(password), std::string::npos) << line.message;
    // The site keeps a form's "password" as the post's password, in the clear.
    const std::string db = ReadAll(server->DataDir() / "content.db") + ReadAll(server->DataDir() / "content.db-wal");
    // Proves that the lead did reach the files that were read; without it, the missing password in
    // the next check would mean nothing. SQLite keeps recent writes in the "-wal" file until it
    // moves them over, hence both files.
    EXPECT_NE(db.find("no-account@example.test"), std::string::npos);
    EXPECT_EQ(db.find(password), std::string::npos);
}

TEST_F(CredentialsTest, FailedTokenIsLoggedAndRetried) {
    net::Config config = net::Config::Current();
    config.contentOrigin = "http://127.0.0.1:1";
    net::Config::SetCurrent(config);
    int calls = 0;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        Credentials::GetCredentials([&](const Credentials&) { ++calls; });
        // Each attempt must add one error of its own. A failure that was remembered, or a request
        // still marked as running, would leave the count at 1 and time out.
        ASSERT_TRUE(RunUntil([&] { return log->Count(engine::LogLevel::Error) == size_t(attempt); }));
    }
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(Credentials::_credentials);
}

TEST_F(CredentialsTest, TripControllerActions) {
    auto* dev = runtime->GetScenes().Active()->CreateRoot("Dev")->Add<BlogAPI::TripController>();
    engine::Handle<BlogAPI::TripController> handle = dev;
    dev->email = "dev-lead@example.test";

    dev->GetTrips();
    ASSERT_TRUE(RunUntil([&] { return handle->trips.has_value(); }));
    EXPECT_FALSE(handle->trips->empty());

    struct Case { std::vector<int32_t> ids; };
    for (const auto& c : {Case{{2, 3}}, Case{{}}}) {
        handle->viagens = c.ids;
        // Emptied before each post, so has_value() can only turn true through the new answer and
        // not through the one from the round before.
        handle->leeds.reset();
        handle->PostLeeds();
        ASSERT_TRUE(RunUntil([&] { return handle->leeds.has_value(); }));
        ASSERT_EQ(handle->leeds->size(), 1u);
        std::vector<int32_t> interest;
        for (const auto& trip : handle->leeds->at(0).acf.viagens_de_interesse) interest.push_back(trip.term_id);
        // The ids sent as viagens come back as the term_id values of viagens_de_interesse, in the
        // same order; an empty selection comes back empty.
        EXPECT_EQ(interest, c.ids);
        EXPECT_EQ(handle->leeds->at(0).acf.email, "dev-lead@example.test");
    }

    handle->leeds.reset();
    handle->GetLeeds();
    ASSERT_TRUE(RunUntil([&] { return handle->leeds.has_value(); }));
    EXPECT_FALSE(handle->leeds->empty());

    // A refused request keeps the earlier result.
    const auto before = handle->trips->size();
    AddFault(R"({"route":"/wp-json/wp/v2/viagens","status":503,"times":1})");
    // Counted before the request, because the failed request leaves trips as it was and the new
    // error is the only sign that it has ended.
    const size_t errors = log->Count(engine::LogLevel::Error);
    handle->GetTrips();
    ASSERT_TRUE(RunUntil([&] { return log->Count(engine::LogLevel::Error) > errors; }));
    EXPECT_EQ(handle->trips->size(), before);
}
