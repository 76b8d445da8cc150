/*
 * Builds the replies that routes return, with one factory for each body shape. The error factories
 * end in Json, which serializes the value and then escapes the text, so a body made there is pure
 * ASCII; Text passes its body through untouched.
 */
#include "Reply.h"

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;

// As the site writes JSON: every character outside ASCII as \uXXXX (a pair for those
// beyond the first plane) and "/" as "\/". Outside strings JSON is all ASCII and has no
// "/", so the serialized text can be rewritten byte by byte.
std::string Reply::EscapeLikeWordPress(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto unit = [&](unsigned value) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(value >> shift) & 0xF]);
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '/') {
            out += "\\/";
            ++i;
            continue;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        unsigned code = c & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        // The bound on i + k keeps a sequence cut off at the end of the text from being read past
        // it.
        for (int k = 1; k < length && i + k < text.size(); ++k) code = (code << 6) | (text[i + k] & 0x3F);
        i += length;
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 + (code >> 10));
            unit(0xDC00 + (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

Reply Reply::Json(int status, const json::value& value) {
    Reply reply;
    reply.status = status;
    reply.body = EscapeLikeWordPress(json::serialize(value));
    return reply;
}

Reply Reply::Text(int status, std::string text, std::string contentType) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(text);
    reply.contentType = std::move(contentType);
    return reply;
}

Reply Reply::WpError(int status, std::string_view code, std::string_view message) {
    return Json(status, json::object{{"code", code}, {"message", message}, {"data", json::object{{"status", status}}}});
}

Reply Reply::WpInvalidParams(const std::vector<std::pair<std::string, std::string>>& params) {
    std::string names;
    json::object details;
    // The message lists names in the order given. A repeated name appears there twice, but its
    // last reason replaces the earlier one in "params".
    for (const auto& [name, why] : params) {
        if (!names.empty()) names += ", ";
        names += name;
        details[name] = why;
    }
    return Json(400, json::object{{"code", "rest_invalid_param"},
                                  {"message", "Invalid parameter(s): " + names},
                                  {"data", json::object{{"status", 400}, {"params", std::move(details)}}}});
}

Reply Reply::PlainError(int status, std::string_view message) {
    return Json(status, json::object{{"error", message}});
}

}  // namespace contentserver
