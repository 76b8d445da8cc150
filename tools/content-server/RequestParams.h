#pragma once
// auto form = RequestParams::Form(req);
// auto email = RequestParams::Value(form, "fields[email]");
// auto perPage = RequestParams::Integer("10", 1, 100);
//
// Reading what a request carries. Query arguments and form fields are kept apart: a field
// of the body never answers for a query argument, nor the reverse.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>

namespace contentserver {

class RequestParams {
public:
    static httplib::Params Query(const httplib::Request& req);
    // Fields of a URL-encoded or multipart body.
    static httplib::Params Form(const httplib::Request& req);
    static std::optional<std::string> Value(const httplib::Params& params, const std::string& name);

    // A decimal integer within [min, max], with nothing around it.
    static std::optional<std::int64_t> Integer(std::string_view text, std::int64_t min, std::int64_t max);
    // Positive ids separated by commas (and spaces); an empty text is an empty list.
    static std::optional<std::vector<std::int64_t>> IdList(std::string_view text);
    // One path component: not empty, no separators, no "." or "..", no NUL or control bytes.
    static bool IsSafeFileName(std::string_view name);

    // "http://" + the Host the client used, when it is a plain host[:port]; else loopback.
    static std::string Origin(const httplib::Request& req, int port);
    static std::optional<std::string> BearerToken(const httplib::Request& req);
};

}  // namespace contentserver
