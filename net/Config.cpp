/*
 * Builds the run's server settings in layers and keeps one copy for the process. Load starts from
 * the compiled defaults, lets ApplyFile overlay a JSON file and the secret files it names, then
 * overlays environment variables, so the later source wins. One table of fields drives both the
 * file pass and the environment pass. Current loads on first use, and SetCurrent replaces the kept
 * copy.
 */
#include "net/Config.h"

#include <boost/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"

namespace net {
namespace {

// Empty until the first Current or SetCurrent. A SetCurrent made first means no file or
// environment variable is read by Current.
std::optional<Config> current;

// Line ends and spaces at the end are cut, so a secret saved by an editor with a final newline
// still matches: "abc\r\n" gives "abc". Tabs and leading spaces stay.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    std::string text = out.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

struct Field {
    const char* key;
    const char* env;
    std::string Config::*member;
};

// A setting needs a row here to be settable from the file or the environment; the member pointer
// says where the text goes.
const Field kFields[] = {
    {"contentOrigin", "VELUNOR_CONTENT_ORIGIN", &Config::contentOrigin},
    {"legacyApi", "VELUNOR_LEGACY_API", &Config::legacyApi},
    {"instagramApiOrigin", "VELUNOR_INSTAGRAM_API_ORIGIN", &Config::instagramApiOrigin},
    {"instagramUserId", "VELUNOR_INSTAGRAM_USER_ID", &Config::instagramUserId},
    {"instagramAccessToken", "VELUNOR_INSTAGRAM_TOKEN", &Config::instagramAccessToken},
    {"instagramProfileUrl", "VELUNOR_INSTAGRAM_PROFILE_URL", &Config::instagramProfileUrl},
    {"serviceUser", "VELUNOR_SERVICE_USER", &Config::serviceUser},
    {"servicePassword", "VELUNOR_SERVICE_PASSWORD", &Config::servicePassword},
    {"testLeadEmail", "VELUNOR_TEST_LEAD_EMAIL", &Config::testLeadEmail},
    {"testLoginName", "VELUNOR_TEST_LOGIN_NAME", &Config::testLoginName},
    {"testLoginEmail", "VELUNOR_TEST_LOGIN_EMAIL", &Config::testLoginEmail},
    {"testLoginPassword", "VELUNOR_TEST_LOGIN_PASSWORD", &Config::testLoginPassword},
};

// A secret that lives in a file named by the config (the stand-in writes its own).
void ReadSecretFile(const boost::json::object& object, const char* key, const std::filesystem::path& base,
                    std::string& target) {
    const auto* value = object.if_contains(key);
    if (!value) return;
    if (!value->is_string()) {
        engine::Log::Warning(std::string("config: \"") + key + "\" must be a text (a file path)");
        return;
    }
    // A relative name is resolved against the config file's folder, not the working directory:
    // "pw.txt" named in /a/config.json is /a/pw.txt.
    std::filesystem::path file(std::string(value->as_string()));
    if (file.is_relative()) file = base / file;
    if (auto text = ReadSmallFile(file)) target = *text;
    else engine::Log::Warning(std::string("config: cannot read the file named by \"") + key + "\": " + file.string());
}

void ApplyFile(Config& config, const std::filesystem::path& file) {
    auto text = ReadSmallFile(file);
    // A missing file is normal and gives no warning; the values so far stand.
    if (!text) return;
    boost::system::error_code ec;
    boost::json::value root = boost::json::parse(*text, ec);
    if (ec || !root.is_object()) {
        engine::Log::Warning("config: " + file.string() + " is not a JSON object; it is ignored. Fix it or remove it.");
        return;
    }
    const auto& object = root.as_object();
    for (const Field& f : kFields) {
        if (const auto* value = object.if_contains(f.key)) {
            // A value of the wrong type costs only its own field; the other fields are still
            // applied.
            if (value->is_string()) config.*f.member = std::string(value->as_string());
            else engine::Log::Warning(std::string("config: \"") + f.key + "\" must be a text; it is ignored");
        }
    }
    const auto base = file.parent_path();
    // Runs after the field loop, so a secret file that can be read wins over the same secret
    // written inline.
    ReadSecretFile(object, "servicePasswordFile", base, config.servicePassword);
    ReadSecretFile(object, "instagramTokenFile", base, config.instagramAccessToken);
}

}  // namespace

Config Config::BuildDefaults() {
    Config c;
    c.contentOrigin = VELUNOR_CONTENT_ORIGIN;
    c.legacyApi = VELUNOR_LEGACY_API;
    c.instagramApiOrigin = VELUNOR_INSTAGRAM_API_ORIGIN;
    c.instagramUserId = VELUNOR_INSTAGRAM_USER_ID;
    c.instagramProfileUrl = VELUNOR_INSTAGRAM_PROFILE_URL;
    c.serviceUser = VELUNOR_SERVICE_USER;
    c.testLeadEmail = VELUNOR_TEST_LEAD_EMAIL;
    c.testLoginName = VELUNOR_TEST_LOGIN_NAME;
    c.testLoginEmail = VELUNOR_TEST_LOGIN_EMAIL;
    return c;
}

Config Config::Load(const std::filesystem::path& dataFolder) {
    Config config = BuildDefaults();
    const char* named = std::getenv("VELUNOR_CONFIG");
    // An empty variable counts as unset. A named file takes the place of config.json; the two are
    // not combined.
    ApplyFile(config, named && *named ? std::filesystem::path(named) : dataFolder / "config.json");
    for (const Field& f : kFields) {
        // Here a variable that is set but empty does count, and clears the field.
        if (const char* value = std::getenv(f.env)) config.*f.member = value;
    }
    return config;
}

const Config& Config::Current() {
    if (!current) {
        current = Load(engine::Runtime::HasCurrent() ? engine::Runtime::Current().GetDataFolder() : engine::DataFolder());
    }
    return *current;
}

void Config::SetCurrent(Config config) { current = std::move(config); }

}  // namespace net
