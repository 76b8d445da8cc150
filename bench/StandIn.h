#pragma once
// net::Config::SetCurrent(bench::StandInConfig(server));
//
// The app's configuration pointed at a stand-in content server started by a benchmark.
#include "net/Config.h"
#include "tests/support/ContentServerProcess.h"

namespace bench {

inline net::Config StandInConfig(const velunor_test::ContentServerProcess& server) {
    net::Config config = net::Config::BuildDefaults();
    config.contentOrigin = server.BaseUrl();
    config.instagramApiOrigin = server.BaseUrl();
    config.instagramUserId = velunor_test::ContentServerProcess::InstagramUserId();
    config.instagramAccessToken = server.InstagramToken();
    return config;
}

}  // namespace bench
