#pragma once
// BlogAPI::Credentials::GetCredentials([](const BlogAPI::Credentials& c) { Send("Bearer " + c.token); });
//
// The service account's bearer token. It is kept in memory for the run only: never
// logged, never stored. The first token of a run serves every later call.
#include <functional>
#include <optional>
#include <string>

#include "net/JsonRecord.h"
#include "net/WebRequest.h"

namespace BlogAPI {

struct Credentials {
    std::string token;
    std::string user_email;
    std::string user_nicename;
    std::string user_display_name;

    static std::optional<Credentials> _credentials;

    // Calls `callback` at once when this run has a token; else asks for one and calls it on
    // success. A failure is logged and `callback` never runs; `failed`, when given, hears it.
    static void GetCredentials(std::function<void(const Credentials&)> callback,
                               std::function<void(const std::string& error)> failed = {});
    // The one header pair of lead requests.
    net::Pairs BearerHeader() const { return {{"Authorization", "Bearer " + token}}; }
};

BOOST_DESCRIBE_STRUCT(Credentials, (), (token, user_email, user_nicename, user_display_name))

}  // namespace BlogAPI
