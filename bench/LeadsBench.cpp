// Registration and favourites: the e-mail check on a table of 1,000 addresses against ICU's
// matcher alone (the pattern compiled once, the matcher reused; with and without turning
// the UTF-8 text into UTF-16 first) and against compiling the pattern for every address; and
// one favourite toggle, from the touch on the heart to the lead update written on the
// stand-in, with the round trips it takes, against the same two requests sent with bare
// libcurl.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <boost/json.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/MenuScene.h"
#include "app/ScriptRunner.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRect.h"
#include "leads/EmailCheck.h"
#include "leads/FavoriteManager.h"
#include "leads/MenuSubscribe.h"
#include "net/Config.h"
#include "net/Credentials.h"
#include "net/WebRequest.h"
#include "shell/MenuManagment.h"
#include "shell/SettingsKeys.h"
#include "tests/support/ContentServerProcess.h"
#include "trips/Trip.h"

namespace fs = std::filesystem;
using velunor_test::ContentServerProcess;

namespace {

// --- the e-mail check ---

// 1,000 addresses, about half of them valid, of the shapes users type.
const std::vector<std::string>& Addresses() {
    // Built once on the first call and then shared, so the e-mail benchmarks all check the same
    // strings and none of them times the making of the table.
    static const std::vector<std::string> all = [] {
        const char* names[] = {"ana", "joao.silva", "maria_clara", "pedro-henrique", "x", "contato", "j0se", "beatriz.souza.lima"};
        const char* domains[] = {"exemplo.com.br", "gmail.com", "calvora.com", "mail.agencia-viagens.com.br", "192.168.0.10",
                                 "e.com", "exemplo.c", "exemplo.museu", "exemplo..com", "1exemplo.com"};
        // The fixed seed gives each run of a build the same addresses; a random seed would change
        // the share of valid ones and make runs hard to compare.
        std::mt19937 random(7);
        std::vector<std::string> out;
        while (out.size() < 1000) {
            std::string a = std::string(names[random() % 8]) + "@" + domains[random() % 10];
            if (random() % 10 == 0) a += " ";
            if (random() % 10 == 0) a.insert(0, ".");
            out.push_back(std::move(a));
        }
        return out;
    }();
    return all;
}

// Gives letters, decimal digits and connector punctuation such as the underscore as the members of
// the word class. Both ICU benchmarks take their pattern from here, so they differ only in how
// often they compile it.
std::string RegistrationPattern() { return EmailCheck::SpellOutWordClass(EmailCheck::kPattern, "\\p{L}\\p{Nd}\\p{Pc}"); }

// One iteration is a pass over the whole table. The results are summed into a value handed to
// DoNotOptimize, so the compiler cannot drop the calls, and the item count turns the time into
// addresses per second.
void BM_IsEmail(benchmark::State& state) {
    const auto& addresses = Addresses();
    int valid = 0;
    for (auto _ : state)
        for (const std::string& a : addresses) valid += MenuSubscribe::IsEmail(a);
    benchmark::DoNotOptimize(valid);
    state.SetItemsProcessed(state.iterations() * int64_t(addresses.size()));
}

// ICU alone: one compiled pattern, one matcher reset to each address.
void BM_IcuMatcherAlone(benchmark::State& state) {
    // With 1 each address is converted from UTF-8 inside the timed loop; with 0 the strings
    // converted beforehand are used, so the difference between the two runs is the cost of the
    // conversion.
    const bool fromUtf8 = state.range(0) != 0;
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(RegistrationPattern()), 0, where, status));
    // The matcher works on the compiled pattern, so the pattern is declared first and is destroyed
    // after it.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
    const auto& addresses = Addresses();
    std::vector<icu::UnicodeString> utf16;
    for (const std::string& a : addresses) utf16.push_back(icu::UnicodeString::fromUTF8(a));
    // Declared outside the loop because the matcher keeps a reference to its input and does not
    // copy it: the string must still be there when matches runs.
    icu::UnicodeString input;
    int valid = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < addresses.size(); ++i) {
            if (fromUtf8) {
                input = icu::UnicodeString::fromUTF8(addresses[i]);
                matcher->reset(input);
            } else {
                matcher->reset(utf16[i]);
            }
            // matches asks for the whole address to fit the pattern, not just a part of it, and
            // adds 1 or 0 to the sum.
            valid += matcher->matches(status);
        }
    }
    benchmark::DoNotOptimize(valid);
    // ICU calls do nothing once the status holds an error, so a failure in compiling or matching
    // is still there to report after the loop.
    if (U_FAILURE(status)) state.SkipWithError(u_errorName(status));
    state.SetItemsProcessed(state.iterations() * int64_t(addresses.size()));
}

// What a check that compiled its pattern on every call would cost.
void BM_IcuCompilePerAddress(benchmark::State& state) {
    // Converted once, outside the timing, so that the loop pays for compiling the pattern and not
    // for turning its text into UTF-16.
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(RegistrationPattern());
    const auto& addresses = Addresses();
    int valid = 0;
    UErrorCode status = U_ZERO_ERROR;
    for (auto _ : state) {
        for (const std::string& a : addresses) {
            UParseError where{};
            std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(source, 0, where, status));
            std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(icu::UnicodeString::fromUTF8(a), status));
            valid += matcher->matches(status);
        }
    }
    benchmark::DoNotOptimize(valid);
    state.SetItemsProcessed(state.iterations() * int64_t(addresses.size()));
}

// --- one favourite toggle ---

ContentServerProcess& Server() {
    // Started by the first call and shared by the toggle benchmarks; a run that selects just the
    // e-mail benchmarks starts no server.
    static ContentServerProcess server({.faults = true});
    return server;
}

// Logs in with the service account and hands the token back twice: bare through the parameter, for
// libcurl's own header line, and inside the returned headers, for httplib. If the login fails the
// token is empty.
httplib::Headers ServerBearer(std::string& token) {
    httplib::Client client(Server().BaseUrl());
    const auto res = client.Post("/wp-json/jwt-auth/v1/token",
                                 httplib::Params{{"username", Server().ServiceUser()}, {"password", Server().ServicePassword()}});
    token = res && res->status == 200 ? std::string(boost::json::parse(res->body).at("token").as_string()) : std::string();
    return {{"Authorization", "Bearer " + token}};
}

// Creates the e-mail's lead once; returns its id.
int64_t EnsureLead(const std::string& email) {
    std::string token;
    const auto bearer = ServerBearer(token);
    httplib::Client client(Server().BaseUrl());
    // Looks for the lead by its e-mail before making one. The benchmark library may call a
    // benchmark function several times to settle the iteration count, and without the lookup each
    // call would add another lead.
    const auto found = client.Get("/wp-json/wp/v2/leeds", httplib::Params{{"filter[meta_key]", "email"}, {"filter[meta_value]", email}}, bearer);
    if (found && found->status == 200) {
        const auto list = boost::json::parse(found->body);
        if (!list.as_array().empty()) return list.at(0).at("id").as_int64();
    }
    const auto made = client.Post("/wp-json/wp/v2/leeds", bearer,
                                  httplib::Params{{"title", "Bench"}, {"fields[email]", email}, {"status", "publish"}, {"viagens", ""}});
    // 0 stands for failure, and both callers stop the benchmark on it.
    return made && made->status == 201 ? boost::json::parse(made->body).at("id").as_int64() : 0;
}

// Counts the requests in the server's journal, or gives 0 when the journal cannot be fetched.
size_t JournalSize() {
    const auto res = httplib::Client(Server().BaseUrl()).Get("/__requests");
    return res && res->status == 200 ? boost::json::parse(res->body).as_array().size() : 0;
}

void BM_FavoriteToggle_TapToWritten(benchmark::State& state) {
    if (!Server().IsRunning()) return state.SkipWithError(Server().Error().c_str());
    const std::string email = "bench-toggle@exemplo.com.br";
    if (EnsureLead(email) == 0) return state.SkipWithError("the bench lead could not be made");
    // Points the app's network code at the local server and its service account. This has to come
    // before the runtime starts, since the scene sends requests as it loads.
    net::Config config = net::Config::BuildDefaults();
    config.contentOrigin = Server().BaseUrl();
    config.serviceUser = Server().ServiceUser();
    config.servicePassword = Server().ServicePassword();
    net::Config::SetCurrent(config);
    // Drops what an earlier call of this function may have left, so each call starts without
    // stored credentials.
    BlogAPI::Credentials::_credentials.reset();

    auto quiet = engine::Log::Capture();  // the answers the app logs
    // The process id keeps two runs at the same time out of each other's data folder.
    const fs::path data = fs::temp_directory_path() / ("velunor-leadsbench-" + std::to_string(getpid()));
    {
        engine::RuntimeOptions options;
        options.dataFolder = data;
        options.fixedStep = 1.0 / 60;
        engine::Runtime runtime(options);
        auto& settings = runtime.GetSettings();
        // The user's settings are written before the Menu scene is loaded, so its components find
        // them in place when they start.
        settings.WriteText(SettingsKeys::kUserName, "Bench");
        settings.WriteText(SettingsKeys::kUserEmail, email);
        settings.WriteInt(SettingsKeys::kLoginOK, 1);
        settings.WriteInt(SettingsKeys::kRemoveLogin, 1);
        LoadTripAssets(runtime.GetResources());
        runtime.GetScenes().AddToBuildList("Menu", BuildMenuScene);
        runtime.GetScenes().LoadNow("Menu");
        // Two seconds at the fixed step of 1/60 are about 120 frames, in which the scene can start
        // up before the first tap.
        runtime.RunFor(2.0);
        std::ostringstream ignored;
        ScriptRunner runner(runtime, ignored);
        const char* lines[] = {"tap Menu/Canvas/Header/MenuButton", "wait 1", "tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/Header",
                               "tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/Toscana", "wait 1"};
        // RunLine gives back an empty text on success; on anything else the benchmark stops and
        // shows the script line that failed.
        for (const char* line : lines)
            if (!runner.RunLine(line).empty()) return state.SkipWithError(line);
        engine::Object* heart = runner.Find("Menu/Canvas/Footer/Heart");
        auto* favorites = runtime.GetScenes().FindAll<FavoriteManager>().at(0);
        // The heart's centre is worked out once, after the menu has come to rest: a box at x 100
        // with width 40 is touched at x 120. The loop relies on the heart staying there.
        const engine::UiBox box = engine::RectOf(*heart)->WorldRect();
        const engine::Vec2 centre{box.x + box.width / 2, box.y + box.height / 2};
        // Runs frames until the manager has stopped saving and no request is under way. Both are
        // checked, because the toggle counts as done when the lead is written, not when the touch
        // ends.
        auto idle = [&] {
            while (favorites->IsSaving() || net::Network::Get().RunningCount() > 0) runtime.Frame();
        };
        idle();  // the load when the manager started
        // Empties the journal so that the requests of the login, the lead's setup and the scene's
        // start are not counted as round trips of a toggle.
        httplib::Client(Server().BaseUrl()).Delete("/__requests");
        // The journal keeps the last 1,000 requests: the round trips are counted over the
        // first toggles.
        constexpr int64_t kCounted = 100;
        int64_t toggles = 0;
        double roundTrips = 0;
        const int64_t firstFrame = runtime.GetClock().FrameCount();
        for (auto _ : state) {
            // Touch down and touch up go into separate frames, as a real tap would, so a toggle
            // takes at least two frames before the waiting begins.
            runtime.GetInput().Queue({.id = 0, .position = centre, .phase = engine::TouchPhase::Began});
            runtime.Frame();
            runtime.GetInput().Queue({.id = 0, .position = centre, .phase = engine::TouchPhase::Ended});
            runtime.Frame();
            idle();
            if (++toggles == kCounted) {
                // The clock stands still while the journal is fetched and parsed, as that is not
                // part of a toggle. With 200 entries after 100 toggles the result is 2.
                state.PauseTiming();
                roundTrips = double(JournalSize()) / double(kCounted);
                state.ResumeTiming();
            }
        }
        // A run too short to reach the counted number divides by the toggles it made: 60 entries
        // after 30 toggles also give 2.
        if (toggles < kCounted) roundTrips = double(JournalSize()) / double(toggles);
        state.counters["round_trips"] = roundTrips;
        state.counters["frames_per_toggle"] = double(runtime.GetClock().FrameCount() - firstFrame) / double(toggles);
    }
    std::error_code ec;
    // The runtime's block has closed by now, so nothing of it still uses the folder. The error
    // code overload keeps a failed removal from throwing.
    fs::remove_all(data, ec);
}

// The same two requests, lookup and update, with one bare libcurl handle.
void BM_FavoriteToggle_BareCurl(benchmark::State& state) {
    if (!Server().IsRunning()) return state.SkipWithError(Server().Error().c_str());
    const std::string email = "bench-toggle@exemplo.com.br";
    const int64_t id = EnsureLead(email);
    if (id == 0) return state.SkipWithError("the bench lead could not be made");
    std::string token;
    ServerBearer(token);
    CURL* easy = curl_easy_init();
    char* escaped = curl_easy_escape(easy, email.c_str(), int(email.size()));
    // The brackets of the filter names are written already escaped, and the address goes through
    // curl_easy_escape, which turns its @ into %40.
    const std::string lookup = Server().BaseUrl() + "/wp-json/wp/v2/leeds?filter%5Bmeta_key%5D=email&filter%5Bmeta_value%5D=" + escaped;
    curl_free(escaped);
    const std::string update = Server().BaseUrl() + "/wp-json/wp/v2/leeds/" + std::to_string(id);
    curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
    std::string body;
    // The plus sign turns the lambda into a plain function pointer. curl_easy_setopt takes
    // variable arguments and would otherwise be passed the closure object itself.
    auto sink = +[](char* data, size_t size, size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
    };
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, sink);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    bool on = false;
    for (auto _ : state) {
        // Switches between writing trip 12 and writing an empty list, so that each update changes
        // the lead as a real toggle does.
        on = !on;
        body.clear();
        // The update of the previous round left the handle set to POST; this puts it back to GET
        // for the lookup.
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_URL, lookup.c_str());
        if (curl_easy_perform(easy) != CURLE_OK) return state.SkipWithError("the lookup failed");
        // The reply is parsed but not used, so that the baseline also pays for reading the JSON.
        benchmark::DoNotOptimize(boost::json::parse(body));
        const std::string form = on ? "viagens=12" : "viagens=";
        curl_easy_setopt(easy, CURLOPT_URL, update.c_str());
        // Setting the fields also makes the request a POST. libcurl keeps only the pointer, so the
        // form text must live until the transfer is over.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, form.c_str());
        if (curl_easy_perform(easy) != CURLE_OK) return state.SkipWithError("the update failed");
    }
    state.counters["round_trips"] = 2;
    // The handle refers to this list without copying it, so it is freed only after the last
    // transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
}

}  // namespace

BENCHMARK(BM_IsEmail)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IcuMatcherAlone)->ArgName("from_utf8")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IcuCompilePerAddress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FavoriteToggle_TapToWritten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FavoriteToggle_BareCurl)->Unit(benchmark::kMillisecond);
