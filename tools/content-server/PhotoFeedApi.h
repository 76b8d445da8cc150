#pragma once
// PhotoFeedApi feed(demo, accessToken);
// feed.Register(server);  // /v1/users/<id>/media/recent?count=100&access_token=T, /p/<code>/
//
// The photo service's recent-media interface, version 1. The access token travels in the
// query, so no address of this route is ever written to the log.
#include "DemoContent.h"
#include "Router.h"

#include <string>

namespace contentserver {

class PhotoFeedApi {
public:
    PhotoFeedApi(const DemoContent& demo, std::string accessToken)
        : demo_(demo), accessToken_(std::move(accessToken)) {}
    void Register(Router& router);

    // Picture of a photo post in one of its widths (150, 320 or 640 pixels), in its format.
    static std::string PictureFile(const DemoPhoto& photo, int width);
    static int PictureHeight(const DemoPhoto& photo, int width) { return width * photo.height / 640; }

private:
    Reply Recent(const httplib::Request& req, const RequestContext& ctx) const;
    // A post's public page, where its "link" leads.
    Reply Page(const httplib::Request& req, const RequestContext& ctx) const;

    const DemoContent& demo_;
    std::string accessToken_;
};

}  // namespace contentserver
