#pragma once
// velunor_test::ContentServerProcess server({.faults = true});
// ASSERT_TRUE(server.IsRunning()) << server.Error();
// httplib::Client client(server.BaseUrl());
//
// Runs velunor-content as a child process on a free loopback port with a fresh data
// folder, for tests of any folder. The destructor stops the server (SIGTERM, then SIGKILL),
// reaps it and removes the temporary data folder. Secrets are made at random per run and
// handed over in the environment; nothing secret is compiled into a test.
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velunor_test {

struct ContentServerOptions {
    bool faults = false;                  // --faults: enables POST/DELETE /__faults
    std::string serviceUser;              // empty: the server's default, "velunor-app"
    std::string servicePassword;          // empty: a random one (or the server's own, see below)
    std::string instagramToken;           // empty: a random one (or the server's own, see below)
    bool secretsFromEnvironment = true;   // false: none passed; the server reads or makes its files
    long tokenTtlSeconds = -1;            // -1: the server's default
    std::filesystem::path dataDir;        // empty: a fresh temporary folder, removed afterwards
    std::vector<std::string> extraArgs;   // more command-line options
    std::filesystem::path binary;         // empty: the velunor-content this build made
    int startTimeoutMs = 10000;           // how long to wait for the port line
};

class ContentServerProcess {
public:
    explicit ContentServerProcess(ContentServerOptions options = {});
    ~ContentServerProcess();
    ContentServerProcess(const ContentServerProcess&) = delete;
    ContentServerProcess& operator=(const ContentServerProcess&) = delete;

    // False when the server did not start; Error() says why.
    bool IsRunning() const { return port_ > 0; }
    const std::string& Error() const { return error_; }

    int Port() const { return port_; }
    std::string BaseUrl() const;        // "http://127.0.0.1:PORT", the client's contentOrigin
    std::string LegacyApiUrl() const;   // BaseUrl() + "/legacy/"
    const std::filesystem::path& DataDir() const { return dataDir_; }
    const std::string& ServiceUser() const { return serviceUser_; }
    const std::string& ServicePassword() const { return servicePassword_; }
    const std::string& InstagramToken() const { return instagramToken_; }
    // The demo feed's user id, for the photo service's address.
    static std::string InstagramUserId() { return "self"; }

    // Everything the server printed so far, standard output and error together.
    std::string Output() const;
    // Stops the server now (as the destructor does); true when it exited by itself on SIGTERM.
    bool Stop();

private:
    struct OutputReader;

    void Start(const ContentServerOptions& options);

    pid_t pid_ = -1;
    int port_ = -1;
    std::string error_;
    std::filesystem::path dataDir_;
    bool ownsDataDir_ = false;
    std::string serviceUser_;
    std::string servicePassword_;
    std::string instagramToken_;
    std::unique_ptr<OutputReader> output_;
};

}  // namespace velunor_test
