#include "Reply.h"

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;

Reply Reply::Json(int status, const json::value& value) {
    Reply reply;
    reply.status = status;
    reply.body = json::serialize(value);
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
