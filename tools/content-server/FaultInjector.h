#pragma once
// FaultInjector faults;
// auto rule = FaultInjector::ParseRule(R"({"route":"/wp-json/wp/v2/posts","status":500})", error);
// faults.Add(*rule);
// auto active = faults.Take("/wp-json/wp/v2/posts");  // the rule, counted once
//
// Faults that tests ask for through POST /__faults (only when the server runs with
// --faults). A rule matches a request whose path begins with its route (or, when exact,
// is its route, a trailing "/" aside) and whose method is the rule's, when it names one.
// The longest matching route wins, a rule naming the method before one that does not;
// a new rule for the same route, method and exactness replaces the old one.
//   {"route":"/wp-json/wp/v2/leeds","method":"GET"}                 the lead lookup
//   {"route":"/wp-json/wp/v2/leeds","method":"POST","exact":true}   the lead create
//   {"route":"/wp-json/wp/v2/leeds/","method":"POST"}               a lead update
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace contentserver {

struct FaultRule {
    std::string route;
    std::string method;          // "GET", "POST" or "DELETE"; empty: any
    bool exact = false;          // the path is the route, not only one beginning with it
    int status = 0;              // 0: the route answers as usual
    int delayMs = 0;             // before anything is answered
    std::int64_t cutAfter = -1;  // close the connection after this many body bytes
    std::int64_t trickleBps = 0; // send the body at this many bytes per second
    bool notJson = false;        // replace the body with text that is not JSON
    // How the body's end is told: "length" (Content-Length), "chunked", or "close" (no
    // length and no chunks: the body ends when the connection does).
    std::string framing = "length";
    int times = -1;              // requests it applies to; -1 until cleared
    // The body answered, as text/html, in place of the route's (which does not run; status
    // 200 unless `status` is set), from "body" (text) or "body_hex" (any bytes, e.g. text
    // that is not valid UTF-8).
    std::optional<std::string> body;
};

class FaultInjector {
public:
    static std::optional<FaultRule> ParseRule(std::string_view json, std::string& error);

    void Add(FaultRule rule);
    std::size_t Clear();
    std::optional<FaultRule> Take(std::string_view method, std::string_view path);

private:
    std::mutex mutex_;
    std::vector<FaultRule> rules_;
};

}  // namespace contentserver
