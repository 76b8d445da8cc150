#pragma once
// engine::Log::Info(net::RedactSecrets(result.Text()));   // {"success":true,"token":"[redacted]"}
//
// The one step before a server's answer or error text goes to the log. In JSON, the value
// of every key that names a secret (token, password, access_token, secret, …, in any case)
// is replaced, and so is any text that holds a JWT, a bearer token or an access_token
// query value; other text is scanned for the same patterns and for key=value or "key":
// "value" pairs of those names. What was taken out reads "[redacted]".
#include <string>
#include <string_view>

namespace net {

inline constexpr std::string_view kRedacted = "[redacted]";

std::string RedactSecrets(std::string_view text);

}  // namespace net
