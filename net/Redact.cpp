/*
 * Takes secrets out of text before it is logged. RedactSecrets first tries the text as JSON:
 * RedactValue walks an object or array and judges each value by its key, and strings under other
 * keys go through RedactText. Text that is no such JSON goes through RedactText as a whole, where
 * three patterns run one after the other.
 */
#include "net/Redact.h"

#include <boost/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

namespace net {
namespace {

constexpr std::array<std::string_view, 14> kSecretKeys = {
    "token",      "password",     "access_token", "refresh_token", "id_token",      "secret", "client_secret",
    "api_key",    "apikey",       "jwt",          "senha",         "post_password", "authorization", "auth_token",
};

bool IsSecretKey(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(kSecretKeys.begin(), kSecretKeys.end(), lower) != kSecretKeys.end();
}

std::string RedactText(std::string_view text) {
    // A JWT: three base64url parts, the first a JSON header ("eyJ" is '{"' encoded).
    static const std::regex jwt(R"(eyJ[A-Za-z0-9_-]{2,}\.[A-Za-z0-9_-]{2,}\.[A-Za-z0-9_-]*)");
    static const std::regex bearer(R"((Bearer\s+)[^\s"',;]+)", std::regex::icase);
    static const std::regex pairs(
        R"((["']?\b(token|password|access_token|refresh_token|id_token|secret|client_secret|api_key|apikey|jwt|senha|auth_token)["']?\s*[:=]\s*["']?)([^"'&\s,;}]+))",
        std::regex::icase);
    std::string out = std::regex_replace(std::string(text), jwt, std::string(kRedacted));
    out = std::regex_replace(out, bearer, "$1" + std::string(kRedacted));
    // The name, separator and opening quote are kept as $1; the value ends before a quote, &,
    // comma, semicolon, closing brace or space. So access_token=abc&count=5 becomes
    // access_token=[redacted]&count=5.
    out = std::regex_replace(out, pairs, "$1" + std::string(kRedacted));
    return out;
}

void RedactValue(boost::json::value& value) {
    if (value.is_object()) {
        for (auto& entry : value.get_object()) {
            // A value under a secret key is replaced whole, even an object or a number, so nothing
            // inside it is visited. Null stays, so the log still shows that the field held
            // nothing.
            if (IsSecretKey(entry.key()) && !entry.value().is_null()) entry.value() = kRedacted;
            else RedactValue(entry.value());
        }
    } else if (value.is_array()) {
        for (auto& element : value.get_array()) RedactValue(element);
    } else if (value.is_string()) {
        const std::string_view text = value.get_string();
        std::string redacted = RedactText(text);
        if (redacted != text) value = redacted;
    }
}

}  // namespace

std::string RedactSecrets(std::string_view text) {
    boost::system::error_code ec;
    boost::json::value root = boost::json::parse(text, ec);
    // Cut-off JSON lands here too, as does a bare string or number.
    if (ec || !(root.is_object() || root.is_array())) return RedactText(text);
    RedactValue(root);
    return boost::json::serialize(root);
}

}  // namespace net
