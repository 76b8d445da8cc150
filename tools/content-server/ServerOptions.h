#pragma once
// auto parsed = ServerOptions::Parse(argc, argv);
// if (!parsed.error.empty()) { std::cerr << parsed.error; return 2; }
//
// The command line of velunor-content. Secrets are never taken on the command line (it
// is visible to every user of the machine): only files and the environment carry them.
#include <cstdint>
#include <filesystem>
#include <string>

namespace contentserver {

struct ServerOptions {
    int port = 8787;
    std::filesystem::path dataDir;
    std::filesystem::path demoDir;
    bool faults = false;
    std::string serviceUser = "velunor-app";
    std::filesystem::path servicePasswordFile;
    std::filesystem::path instagramTokenFile;
    std::int64_t tokenTtlSeconds = 7 * 24 * 3600;
    int latencyMs = 0;
    bool emailFilter = true;
    bool help = false;

    static std::string Usage();
};

struct ParsedOptions {
    ServerOptions options;
    std::string error;
};

class ServerOptionsParser {
public:
    // `defaultDemoDir`: the demo folder of the source tree this program was built from.
    static ParsedOptions Parse(int argc, const char* const* argv, const std::filesystem::path& defaultDemoDir);
};

}  // namespace contentserver
