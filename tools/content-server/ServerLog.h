#pragma once
// ServerLog::Line("GET /wp-json/wp/v2/posts 200");
//
// One line at a time to standard output, flushed at once, safe from any thread. The first
// line the program prints is its port (see main); every later line comes through here.
// Callers never pass a secret, a token or a query string (which may carry a token).
#include <string_view>

namespace contentserver {

class ServerLog {
public:
    static void Line(std::string_view text);
};

}  // namespace contentserver
