#pragma once
// return Reply::Json(200, posts);
// return Reply::WpError(404, "rest_post_invalid_id", "Invalid post ID.");
//
// What a route answers, before the server writes it out. Keeping the body apart from the
// socket lets injected faults (cut, trickle, not JSON) work the same on every route.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/json/value.hpp>

namespace contentserver {

struct Reply {
    int status = 200;
    std::string contentType = "application/json; charset=UTF-8";
    std::string body;
    // When set, the body is this file, streamed in pieces; `fileSize` is its length.
    std::filesystem::path file;
    std::uint64_t fileSize = 0;
    std::vector<std::pair<std::string, std::string>> headers;

    std::uint64_t BodySize() const { return file.empty() ? body.size() : fileSize; }

    // Written as the site writes JSON (see EscapeLikeWordPress).
    static Reply Json(int status, const boost::json::value& value);
    static std::string EscapeLikeWordPress(std::string_view text);
    static Reply Text(int status, std::string text, std::string contentType = "text/html; charset=UTF-8");
    // The blog's error shape: {"code": ..., "message": ..., "data": {"status": ...}}.
    static Reply WpError(int status, std::string_view code, std::string_view message);
    // 400 rest_invalid_param, naming each bad parameter and why.
    static Reply WpInvalidParams(const std::vector<std::pair<std::string, std::string>>& params);
    // The error shape of the legacy API and the contact endpoint: {"error": ...}.
    static Reply PlainError(int status, std::string_view message);
};

}  // namespace contentserver
