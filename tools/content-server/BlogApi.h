#pragma once
// BlogApi blog(demo);
// blog.Register(server);  // /wp-json/wp/v2/posts, /posts/<id>, /media/<id>, and /<slug>/
//
// The blog's posts and featured media in the shapes of the REST interface, version 2, with
// only the keys the site sends ("wp:featuredmedia" among the links only when there is a
// picture; "_embedded" with ?_embed). Addresses inside the answers point back at this
// server, as the client reached it.
#include "DemoContent.h"
#include "Router.h"

#include <boost/json/object.hpp>

namespace contentserver {

class BlogApi {
public:
    explicit BlogApi(const DemoContent& demo) : demo_(demo) {}
    void Register(Router& router);

    // Absolute address of a file under uploads/.
    static std::string UploadUrl(const std::string& origin, const std::string& file);
    // Text made safe for HTML content and attribute values.
    static std::string EscapeHtml(std::string_view text);

private:
    Reply Posts(const httplib::Request& req, const RequestContext& ctx) const;
    Reply Post(const httplib::Request& req, const RequestContext& ctx) const;
    Reply Media(const httplib::Request& req, const RequestContext& ctx) const;
    // The post's public page, which its "link" and the excerpts' links open in a browser.
    Reply Page(const httplib::Request& req, const RequestContext& ctx) const;

    boost::json::object PostJson(const DemoPost& post, const std::string& origin) const;
    boost::json::object MediaJson(const DemoMedia& media, const std::string& origin) const;
    boost::json::object Embedded(const DemoPost& post, const std::string& origin) const;

    const DemoContent& demo_;
};

}  // namespace contentserver
