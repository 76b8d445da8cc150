// Starting and stopping the server, where it listens, and how it keeps its secrets.
#include "TestClient.h"

#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace contentservertest {
namespace {

// Local addresses of the listening TCP sockets on `port`, as /proc/net/tcp writes them.
std::vector<std::string> ListeningAddresses(int port) {
    std::vector<std::string> addresses;
    // Room for four hexadecimal digits and the terminator; the highest port, 65535, is "FFFF".
    // Port 8080 becomes "1F90", padded and in upper case as in the table, so the texts can be
    // compared directly.
    char portHex[8];
    std::snprintf(portHex, sizeof portHex, "%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // Drops the table's heading line.
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State 0A is a listening socket. `local` looks like "0100007F:1F90": the last four
        // characters are the port, and cutting five removes the colon too, leaving the address.
        // The length test keeps both subtractions from wrapping below zero.
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == portHex) {
            addresses.push_back(local.substr(0, local.size() - 5));
        }
    }
    return addresses;
}

// Keeps the permission bits and drops the file type. A file that cannot be examined gives 0, which
// never equals the 0600 expected below, so a missing file fails the check.
unsigned Mode(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST(ServerProcessTest, ListensOnLoopbackOnlyAndStopsCleanly) {
    ContentServerProcess server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    EXPECT_EQ(ListeningAddresses(server.Port()), std::vector<std::string>{"0100007F"});  // 127.0.0.1
    EXPECT_TRUE(server.Stop()) << server.Output();
    EXPECT_FALSE(server.IsRunning());
}

TEST(ServerProcessTest, GeneratedSecretsAreKeptPrivateAndNeverPrinted) {
    // With no secrets handed over in the environment, the server has to generate its own.
    ContentServerProcess server({.secretsFromEnvironment = false});
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    for (const char* file : {"service-password", "instagram-token", "signing-key"}) {
        EXPECT_EQ(Mode(server.DataDir() / file), 0600u) << file;
    }
    // The length also guards the search further down: an empty secret would be found at position 0
    // of any output.
    ASSERT_GE(server.ServicePassword().size(), 20u);
    ASSERT_GE(server.InstagramToken().size(), 20u);

    const std::string token = FetchToken(server);
    ASSERT_FALSE(token.empty()) << "the generated password should be the one in DATA/service-password";
    auto client = ClientFor(server);
    const auto leads = client.Get("/wp-json/wp/v2/leeds", Bearer(token));
    // Puts the token in the query string, where a log of full request addresses would reveal it.
    const auto feed = client.Get("/v1/users/self/media/recent?count=100&access_token=" + server.InstagramToken());
    ASSERT_TRUE(leads && feed);
    EXPECT_EQ(leads->status, 200);
    EXPECT_EQ(feed->status, 200);
    ASSERT_TRUE(server.Stop());

    const std::string printed = server.Output();
    // Shows that requests are logged, with path and status but no query; without this, the checks
    // for absent secrets would pass on an empty log.
    EXPECT_NE(printed.find("GET /v1/users/self/media/recent 200"), std::string::npos) << printed;
    for (const std::string& secret : {server.ServicePassword(), server.InstagramToken(), token}) {
        EXPECT_EQ(printed.find(secret), std::string::npos);
    }
    EXPECT_EQ(printed.find("access_token"), std::string::npos);
}

TEST(ServerProcessTest, PasswordFileIsUsedWhenTheEnvironmentHasNone) {
    // The process id keeps test runs going on at the same time from sharing the file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("velunor-password-" + std::to_string(::getpid()));
    {
        // The enclosing block closes the stream, so the text is on disk before the server starts.
        std::ofstream out(file);
        // The line break is not part of the password: the login below uses the text without it.
        out << "senha-do-arquivo\n";
    }
    ContentServerProcess server({.servicePassword = "senha-do-arquivo",
                                 .secretsFromEnvironment = false,
                                 .extraArgs = {"--service-password-file", file.string()}});
    // Removed before the assertion, which would leave the test early and the file behind if the
    // server had not started.
    std::filesystem::remove(file);
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    EXPECT_FALSE(FetchToken(server).empty());
    // A password supplied by file is not copied into the data folder.
    EXPECT_FALSE(std::filesystem::exists(server.DataDir() / "service-password"));
}

TEST(ServerProcessTest, AServerThatCannotStartIsReportedWithItsOutput) {
    const struct {
        const char* name;
        ContentServerOptions options;
        // A fragment the error text must contain, enough to tell that the start failed for the
        // intended reason.
        const char* said;
    } cases[] = {
        {"no such program", {.binary = "/nonexistent/velunor-content"}, "cannot start"},
        {"bad option", {.extraArgs = {"--port", "porta"}}, "--port"},
        {"no demo content", {.extraArgs = {"--demo", "/nonexistent"}}, "demo content"},
        {"empty password file", {.secretsFromEnvironment = false, .extraArgs = {"--service-password-file", "/dev/null"}},
         "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentServerProcess server(c.options);
        EXPECT_FALSE(server.IsRunning());
        EXPECT_NE(server.Error().find(c.said), std::string::npos) << server.Error();
    }
}

}  // namespace
}  // namespace contentservertest
