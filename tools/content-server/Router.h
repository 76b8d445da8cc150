#pragma once
// void BlogApi::Register(Router& router) {
//     router.Get(R"(/wp-json/wp/v2/posts)", [this](const auto& req, const auto& ctx) { return Posts(req, ctx); });
// }
//
// The routes' view of the server. Patterns are whole-path regular expressions; a handler
// returns a Reply and never throws (the server turns a stray exception into a 500).
#include "Reply.h"

#include <functional>
#include <string>

#include <httplib.h>

namespace contentserver {

struct RequestContext {
    std::string origin;  // "http://host:port" as the client reached the server
};

using RouteHandler = std::function<Reply(const httplib::Request&, const RequestContext&)>;

class Router {
public:
    virtual ~Router() = default;
    virtual void Get(const std::string& pattern, RouteHandler handler) = 0;
    virtual void Post(const std::string& pattern, RouteHandler handler) = 0;
    virtual void Delete(const std::string& pattern, RouteHandler handler) = 0;
};

}  // namespace contentserver
