// velunor-content: the stand-in for the app's content server, photo feed, legacy API,
// contact endpoint and video folder. Listens on 127.0.0.1 only. The first line on standard
// output is the port number; later lines are the log. SIGTERM or SIGINT stops it.
#include "BlogApi.h"
#include "ContactApi.h"
#include "ContactStore.h"
#include "ContentServer.h"
#include "Database.h"
#include "DemoContent.h"
#include "FileRoutes.h"
#include "LeadApi.h"
#include "LeadStore.h"
#include "LegacyAccountStore.h"
#include "LegacyApi.h"
#include "PhotoFeedApi.h"
#include "Secrets.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "ServiceAuth.h"
#include "TokenSigner.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

using namespace contentserver;

namespace {

// Writes to standard error, because standard output must begin with the port number, and returns 1
// so that main can end with "return Fail(...)".
int Fail(const std::string& message) {
    std::cerr << "velunor-content: " << message << "\n";
    return 1;
}

// Where a secret came from, never its value.
const char* SourceOf(const char* variable, const std::filesystem::path& file) {
    // A variable that is set but empty counts as unset. These tests run apart from
    // Secrets::Resolve, so they must follow the order it uses or the log names the wrong source.
    if (const char* v = std::getenv(variable); v != nullptr && *v != '\0') return "environment";
    if (!file.empty()) return "file";
    return "data folder";
}

}  // namespace

// The start-up steps run in order of dependence, and a failing one ends the program before the
// port is printed. Whoever reads standard output therefore gets a port only once the folder,
// secrets, database and socket are ready.
int main(int argc, char** argv) {
    const ParsedOptions parsed = ServerOptionsParser::Parse(argc, argv, VELUNOR_DEMO_CONTENT_DIR);
    if (!parsed.error.empty()) return Fail(parsed.error);
    const ServerOptions& options = parsed.options;
    // Answered before any folder, key or database is made, so asking for help leaves nothing
    // behind.
    if (options.help) {
        std::cout << ServerOptions::Usage();
        return 0;
    }

    // Signals go to one waiting thread, so stopping never runs inside a signal handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Must come before any thread is started: new threads inherit this mask, and a thread without
    // it could take SIGTERM by default action and end the process. sigwait below also needs both
    // signals blocked.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    // The database holds e-mails and password digests: files made here are the owner's only.
    ::umask(077);

    std::error_code ec;
    // Asked before create_directories, which makes the data folder along with "videos"; afterwards
    // the answer would always be that it exists.
    const bool newDataDir = !std::filesystem::exists(options.dataDir, ec);
    std::filesystem::create_directories(options.dataDir / "videos", ec);
    if (ec) return Fail("cannot make the data folder " + options.dataDir.string() + ": " + ec.message());
    // Only a folder made here is narrowed to its owner; an existing one is the operator's.
    if (newDataDir) std::filesystem::permissions(options.dataDir, std::filesystem::perms::owner_all, ec);

    std::string error;
    const auto demo = DemoContent::Load(options.demoDir, error);
    if (!demo) return Fail("demo content: " + error + " (choose the folder with --demo)");

    const auto password = Secrets::Resolve(
        {"VELUNOR_SERVICE_PASSWORD", options.servicePasswordFile, options.dataDir / "service-password"});
    if (!password.error.empty()) return Fail("service password: " + password.error);
    const auto instagramToken = Secrets::Resolve(
        {"VELUNOR_INSTAGRAM_TOKEN", options.instagramTokenFile, options.dataDir / "instagram-token"});
    if (!instagramToken.error.empty()) return Fail("photo feed token: " + instagramToken.error);
    // Kept in the data folder so that tokens outlive a restart; replacing the key makes every
    // earlier token fail its signature check.
    const auto signingKey = Secrets::LoadOrCreateKey(options.dataDir / "signing-key", 32);
    if (!signingKey.error.empty()) return Fail("signing key: " + signingKey.error);

    auto db = Database::Open(options.dataDir / "content.db", error);
    if (!db) return Fail("database: " + error);
    // The three stores share the one open database, so db has to outlive them.
    LeadStore leads(*db);
    ContactStore contacts(*db);
    LegacyAccountStore accounts(*db);
    // Stops at the first store that fails, so error holds that store's message.
    if (!leads.CreateSchema(error) || !contacts.CreateSchema(error) || !accounts.CreateSchema(error)) {
        return Fail("database schema: " + error);
    }

    // From here on the objects refer to one another, and auth's route captures its address. Locals
    // are destroyed in reverse order, so server, declared last, goes before the things its routes
    // use.
    const TokenSigner signer(signingKey.value, options.tokenTtlSeconds);
    ServiceAuth auth({options.serviceUser, password.value}, signer);
    BlogApi blog(*demo);
    LeadApi leadApi(leads, *demo, auth, {.emailFilter = options.emailFilter});
    PhotoFeedApi photoFeed(*demo, instagramToken.value);
    ContactApi contact(contacts);
    LegacyApi legacy(accounts, *demo);
    FileRoutes files(*demo, options.dataDir / "videos");

    ContentServer server({.faults = options.faults, .latencyMs = options.latencyMs});
    // BadToken runs here for the whole REST interface, so a route needs its own Refusal call only
    // if it demands a token. Paths outside /wp-json/ are let through whatever their Authorization
    // header holds.
    server.SetGate([&auth](const httplib::Request& req) -> std::optional<Reply> {
        if (req.path.rfind("/wp-json/", 0) != 0) return std::nullopt;
        return auth.BadToken(req);
    });
    blog.Register(server);
    auth.Register(server);
    leadApi.Register(server);
    photoFeed.Register(server);
    contact.Register(server);
    legacy.Register(server);
    files.Register(server);

    const int port = server.Bind("127.0.0.1", options.port);
    // The message uses options.port, since port holds only the failure value here.
    if (port <= 0) return Fail("cannot listen on 127.0.0.1:" + std::to_string(options.port) + " (in use? try --port 0)");
    // Prints the port actually bound, which differs from the requested one when that was 0.
    std::printf("%d\n", port);
    // Standard output is buffered in full when it is a pipe, so without the flush a waiting parent
    // process might not see the port.
    std::fflush(stdout);
    ServerLog::Line("velunor-content on http://127.0.0.1:" + std::to_string(port) + ", data in " +
                    options.dataDir.string() + ", " + std::to_string(demo->posts.size()) + " posts, " +
                    std::to_string(demo->photos.size()) + " photos" + (options.faults ? ", faults enabled" : "") +
                    (options.emailFilter ? "" : ", no e-mail filter") +
                    (options.latencyMs > 0 ? ", " + std::to_string(options.latencyMs) + " ms latency" : ""));
    ServerLog::Line(std::string("service account ") + options.serviceUser + ", password from the " +
                    SourceOf("VELUNOR_SERVICE_PASSWORD", options.servicePasswordFile) +
                    "; photo feed token from the " + SourceOf("VELUNOR_INSTAGRAM_TOKEN", options.instagramTokenFile));

    // Started only after the last early return: leaving main with an unjoined std::thread would
    // terminate the program.
    std::thread stopper([&] {
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
    });
    // Blocks until the server ends, either through the stopper's Stop or by itself.
    const bool ran = server.Run();
    // Wake the stopper if the server ended on its own.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The wake-up has to come before this join, or a server that ended by itself would leave it
    // waiting for a signal forever. If the stopper had already finished, its handle is still valid
    // until here.
    stopper.join();
    ServerLog::Line("velunor-content stopped");
    return ran ? 0 : 1;
}
