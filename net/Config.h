#pragma once
// const net::Config& config = net::Config::Current();
// std::string url = config.contentOrigin + "/wp-json/wp/v2/posts";
//
// The server addresses and accounts. Defaults come from the build (CMake cache values) for
// what is not secret; a JSON file ($VELUNOR_CONFIG or <data folder>/config.json) and then
// environment variables replace them at run time. Secrets (servicePassword,
// instagramAccessToken, testLoginPassword) are never compiled in: they come from the file,
// from a file the config names (servicePasswordFile, instagramTokenFile) or from the
// environment. Never log a secret field.
#include <filesystem>
#include <string>
#include <vector>

namespace net {

struct Config {
    std::string contentOrigin;
    std::string legacyApi;
    std::string instagramApiOrigin;
    std::string instagramUserId;
    std::string instagramAccessToken;  // secret
    std::string instagramProfileUrl;
    std::string serviceUser;
    std::string servicePassword;  // secret
    std::string testLeadEmail;
    std::string testLoginName;
    std::string testLoginEmail;
    std::string testLoginPassword;  // secret

    // The build's defaults only.
    static Config BuildDefaults();
    // Defaults, then the config file, then the environment. Problems with the file are
    // logged as warnings and leave the values before it in place.
    static Config Load(const std::filesystem::path& dataFolder);

    // The configuration of this run: loaded on first use from the current runtime's data
    // folder. Tests and the command line may replace it.
    static const Config& Current();
    static void SetCurrent(Config config);
};

}  // namespace net
