/*
 * Turns the command line into a ServerOptions, starting from defaults and overwriting them as
 * options are met from left to right. Parsing stops at the first error and returns the options
 * gathered so far along with it, so the caller must look at error before using them. Numbers go
 * through RequestParams::Integer, which refuses signs of trouble such as "10ms" instead of reading
 * the leading digits.
 */
#include "ServerOptions.h"

#include "RequestParams.h"

#include <cstdlib>

namespace contentserver {
namespace {

// An empty variable counts as unset, since an empty base would make the folder relative. With
// neither variable set, the folder is relative to the working directory.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / "velunor-content";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local/share/velunor-content";
    }
    return "velunor-content-data";
}

}  // namespace

std::string ServerOptions::Usage() {
    return "usage: velunor-content [options]\n"
           "  --port N                    port on 127.0.0.1 (0 picks a free one; default 8787)\n"
           "  --data DIR                  database and files (default $XDG_DATA_HOME/velunor-content)\n"
           "  --demo DIR                  demo content folder (default: the source tree's assets/demo-content)\n"
           "  --faults                    enable POST/DELETE /__faults for tests\n"
           "  --service-user NAME         service account user (default velunor-app)\n"
           "  --service-password-file F   its password (else $VELUNOR_SERVICE_PASSWORD, else DIR/service-password)\n"
           "  --instagram-token-file F    photo feed token (else $VELUNOR_INSTAGRAM_TOKEN, else DIR/instagram-token)\n"
           "  --token-ttl SECONDS         bearer token lifetime (default 604800; 0 makes tokens expire at once)\n"
           "  --latency-ms N              wait N ms before every answer, as a distant server would\n"
           "  --no-email-filter           the lead list ignores filter[meta_key]/filter[meta_value] and lists\n"
           "                              every lead, as a site without the e-mail filter does\n"
           "The first line printed is the port; later lines are the log.\n";
}

ParsedOptions ServerOptionsParser::Parse(int argc, const char* const* argv, const std::filesystem::path& defaultDemoDir) {
    ParsedOptions parsed;
    ServerOptions& o = parsed.options;
    o.dataDir = DefaultDataDir();
    o.demoDir = defaultDemoDir;
    // argv[0] is the program's name and is skipped. A repeated option simply overwrites the
    // earlier value, so the last one wins.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the value and advances i, captured by reference, so the loop
        // does not read that argument as an option. It takes the word whatever it looks like:
        // "--data --port" sets the folder to "--port".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                parsed.error = arg + " needs a value\n" + ServerOptions::Usage();
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        // Help only sets a flag and parsing goes on, so a later bad option still produces an error
        // alongside it.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--faults") {
            o.faults = true;
        } else if (arg == "--no-email-filter") {
            o.emailFilter = false;
        } else if (arg == "--latency-ms") {
            if (!value(text)) return parsed;
            // The limit of one minute also keeps the value well within int for the cast below.
            const auto ms = RequestParams::Integer(text, 0, 60000);
            if (!ms) {
                parsed.error = "--latency-ms must be a number of milliseconds from 0 to 60000";
                return parsed;
            }
            o.latencyMs = static_cast<int>(*ms);
        } else if (arg == "--port") {
            if (!value(text)) return parsed;
            // 0 is a valid value here, asking for a free port, so the check is on the optional and
            // not on the number.
            const auto port = RequestParams::Integer(text, 0, 65535);
            if (!port) {
                parsed.error = "--port must be a number from 0 to 65535";
                return parsed;
            }
            o.port = static_cast<int>(*port);
        } else if (arg == "--token-ttl") {
            if (!value(text)) return parsed;
            // The upper limit works out at 315360000 seconds, counting years of 365 days.
            const auto ttl = RequestParams::Integer(text, 0, 10LL * 365 * 24 * 3600);
            if (!ttl) {
                parsed.error = "--token-ttl must be a number of seconds from 0 to ten years";
                return parsed;
            }
            o.tokenTtlSeconds = *ttl;
        } else if (arg == "--data" || arg == "--demo" || arg == "--service-password-file" ||
                   arg == "--instagram-token-file" || arg == "--service-user") {
            if (!value(text)) return parsed;
            // An empty file path means "not given" to Secrets::Resolve, so an empty value is
            // refused here instead of being quietly ignored there.
            if (text.empty()) {
                parsed.error = arg + " cannot be empty";
                return parsed;
            }
            // The last else stands for --service-user, so an option added to the condition above
            // needs its own branch before it.
            if (arg == "--data") o.dataDir = text;
            else if (arg == "--demo") o.demoDir = text;
            else if (arg == "--service-password-file") o.servicePasswordFile = text;
            else if (arg == "--instagram-token-file") o.instagramTokenFile = text;
            else o.serviceUser = text;
        } else {
            // Words that are not options end up here too, as the program takes no positional
            // arguments.
            parsed.error = "unknown option " + arg + "\n" + ServerOptions::Usage();
            return parsed;
        }
    }
    return parsed;
}

}  // namespace contentserver
