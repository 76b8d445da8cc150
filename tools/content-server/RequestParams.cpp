/*
 * Turns the raw parts of a request into checked values. Query and Form collect fields from their
 * own source only, Value looks one up, and Integer and IdList parse it strictly, giving nullopt
 * rather than a partial result. The other methods check a file name, choose the origin for written
 * addresses and extract a bearer token.
 */
#include "RequestParams.h"

#include <charconv>

namespace contentserver {

httplib::Params RequestParams::Query(const httplib::Request& req) {
    httplib::Params params;
    // Read from the raw target, not from req.params, so that body fields cannot slip in among the
    // query arguments.
    const auto mark = req.target.find('?');
    if (mark != std::string::npos) httplib::detail::parse_query_text(req.target.substr(mark + 1), params);
    return params;
}

httplib::Params RequestParams::Form(const httplib::Request& req) {
    httplib::Params params;
    const std::string type = req.get_header_value("Content-Type");
    if (type.rfind("application/x-www-form-urlencoded", 0) == 0) {
        httplib::detail::parse_query_text(req.body, params);
    } else if (req.is_multipart_form_data()) {
        for (const auto& [name, part] : req.files) params.emplace(name, part.content);
    }
    return params;
}

std::optional<std::string> RequestParams::Value(const httplib::Params& params, const std::string& name) {
    const auto it = params.find(name);
    // An absent name gives nullopt while a present but empty one gives "", so callers can tell
    // them apart.
    if (it == params.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int64_t> RequestParams::Integer(std::string_view text, std::int64_t min, std::int64_t max) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // ptr must reach the end, which refuses "10x"; from_chars itself takes no leading space or
    // plus sign and reports overflow through ec.
    if (text.empty() || ec != std::errc{} || ptr != end || value < min || value > max) return std::nullopt;
    return value;
}

std::optional<std::vector<std::int64_t>> RequestParams::IdList(std::string_view text) {
    std::vector<std::int64_t> ids;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ',' || text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ',' && text[end] != ' ') ++end;
        // One bad piece refuses the entire list, while empty pieces are skipped: "3, 7,,9" gives
        // 3, 7, 9 and "3,x" gives nullopt. Order and duplicates are kept.
        const auto id = Integer(text.substr(i, end - i), 1, 2147483647);
        if (!id) return std::nullopt;
        ids.push_back(*id);
        i = end;
    }
    return ids;
}

bool RequestParams::IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    // Two dots in a row are refused anywhere in the name, so "a..b" fails as well.
    return name.find("..") == std::string_view::npos;
}

std::string RequestParams::Origin(const httplib::Request& req, int port) {
    const std::string host = req.get_header_value("Host");
    bool plain = !host.empty() && host.size() <= 255;
    for (const char c : host) {
        // Colons and brackets are let through for ports and IPv6 hosts such as "[::1]:8787".
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '-' || c == ':' || c == '[' || c == ']';
        if (!allowed) plain = false;
    }
    // The Host goes into every address the server writes, so anything odd is not echoed.
    return "http://" + (plain ? host : "127.0.0.1:" + std::to_string(port));
}

std::optional<std::string> RequestParams::BearerToken(const httplib::Request& req) {
    const std::string value = req.get_header_value("Authorization");
    // The scheme and its space take 7 characters, so anything this short has no token.
    if (value.size() <= 7) return std::nullopt;
    const std::string scheme = value.substr(0, 7);
    if (scheme != "Bearer " && scheme != "bearer " && scheme != "BEARER ") return std::nullopt;
    std::size_t start = 7;
    while (start < value.size() && value[start] == ' ') ++start;
    std::size_t end = value.size();
    while (end > start && value[end - 1] == ' ') --end;
    if (start == end) return std::nullopt;
    return value.substr(start, end - start);
}

}  // namespace contentserver
