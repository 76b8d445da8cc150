/*
 * Serves the demo photos as a JSON listing of a user's recent media and as a small HTML page for a
 * single post. The listing checks the token, then the user, then the count, and builds entries
 * only after that, so the first failed check decides the error. Links in an entry start with the
 * request's origin and lead back to the page route, and both routes take picture names and heights
 * from the same helpers. The demo content is held by reference and must outlive this object.
 */
#include "PhotoFeedApi.h"

#include "BlogApi.h"
#include "RequestParams.h"
#include "Secrets.h"

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;
namespace {

// The code 400 appears both as the HTTP status and inside "meta", and there is no "data", so a
// client can tell a failure by "meta" alone.
Reply MetaError(std::string_view type, std::string_view message) {
    return Reply::Json(400, json::object{{"meta", json::object{{"code", 400},
                                                              {"error_type", type},
                                                              {"error_message", message}}}});
}

// Heights are scaled from a picture 640 wide and rounded down: a photo.height of 500 gives 150 *
// 500 / 640 = 117 for the thumbnail.
json::object Image(const std::string& origin, const DemoPhoto& photo, int width) {
    return json::object{{"width", width},
                        {"height", PhotoFeedApi::PictureHeight(photo, width)},
                        {"url", origin + "/media/photos/" + PhotoFeedApi::PictureFile(photo, width)}};
}

}  // namespace

std::string PhotoFeedApi::PictureFile(const DemoPhoto& photo, int width) {
    return photo.id + "-" + std::to_string(width) + "." + photo.format;
}

// The handlers capture this, so the object must stay alive and in place as long as the router may
// call them.
void PhotoFeedApi::Register(Router& router) {
    router.Get(R"(/v1/users/([^/]+)/media/recent/?)", [this](const auto& req, const auto& ctx) { return Recent(req, ctx); });
    router.Get(R"(/p/([A-Za-z0-9_-]+)/?)", [this](const auto& req, const auto& ctx) { return Page(req, ctx); });
}

Reply PhotoFeedApi::Page(const httplib::Request& req, const RequestContext& ctx) const {
    const std::string code = req.matches[1].str();
    for (const DemoPhoto& p : demo_.photos) {
        if (p.code != code) continue;
        // One escaped copy serves both the alt attribute and the paragraph, where a raw quote or
        // angle bracket would break the markup.
        const std::string caption = BlogApi::EscapeHtml(p.caption);
        return Reply::Text(200, "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>@" +
                                    demo_.photoUser.username + "</title></head>\n<body><img src=\"" + ctx.origin +
                                    "/media/photos/" + PictureFile(p, 640) + "\" width=\"640\" height=\"" +
                                    std::to_string(PictureHeight(p, 640)) + "\" alt=\"" +
                                    caption + "\">\n<p>" + caption + "</p></body></html>\n");
    }
    return Reply::WpError(404, "not_found", "No such post.");
}

Reply PhotoFeedApi::Recent(const httplib::Request& req, const RequestContext& ctx) const {
    const auto query = RequestParams::Query(req);
    const auto token = RequestParams::Value(query, "access_token");
    if (!token || token->empty()) {
        return MetaError("OAuthParameterException", "Missing client_id or access_token URL parameter.");
    }
    // An empty token was refused above, so even an empty accessToken_ matches no request.
    if (!Secrets::ConstantTimeEquals(*token, accessToken_)) {
        return MetaError("OAuthAccessTokenException", "The access_token provided is invalid.");
    }
    const std::string user = req.matches[1].str();
    // Coming after the token check, this answer does not tell a caller without the token which ids
    // exist.
    if (user != "self" && user != demo_.photoUser.id) return MetaError("APINotFoundError", "this user does not exist");
    std::size_t count = demo_.photos.size();
    if (const auto text = RequestParams::Value(query, "count")) {
        const auto n = RequestParams::Integer(*text, 1, 1000);
        if (!n) return MetaError("APIInvalidParametersError", "count must be a whole number from 1 to 1000");
        // The argument can only shorten the list: with 12 photos, count=5 gives 5 and count=100
        // gives 12.
        count = std::min<std::size_t>(count, static_cast<std::size_t>(*n));
    }

    const DemoPhotoUser& u = demo_.photoUser;
    const json::object userJson{
        {"id", u.id},
        {"full_name", u.fullName},
        {"profile_picture", ctx.origin + "/media/photos/" + u.profilePicture},
        {"username", u.username},
    };
    json::array data;
    for (std::size_t i = 0; i < count; ++i) {
        const DemoPhoto& p = demo_.photos[i];
        // The service has sent times both as text and as numbers.
        const json::value time = p.timeAsNumber ? json::value(std::stoll(p.createdTime)) : json::value(p.createdTime);
        json::array tags;
        for (const auto& t : p.tags) tags.push_back(json::string(t));
        // The entry and its caption share one time value and one user object, so they cannot
        // disagree. captionNull wins over any caption text, and an empty location becomes null.
        data.push_back(json::object{
            {"id", p.id + "_" + u.id},
            {"user", userJson},
            {"images", json::object{{"thumbnail", Image(ctx.origin, p, 150)},
                                    {"low_resolution", Image(ctx.origin, p, 320)},
                                    {"standard_resolution", Image(ctx.origin, p, 640)}}},
            {"created_time", time},
            {"caption", p.captionNull ? json::value(nullptr)
                                      : json::value(json::object{{"id", p.id + "9"},
                                                                 {"text", p.caption},
                                                                 {"created_time", time},
                                                                 {"from", userJson}})},
            {"user_has_liked", false},
            {"likes", json::object{{"count", p.likes}}},
            {"tags", std::move(tags)},
            {"filter", p.filter.empty() ? "Normal" : p.filter},
            {"comments", json::object{{"count", p.comments}}},
            {"type", "image"},
            {"link", ctx.origin + "/p/" + p.code + "/"},
            {"location", p.location.empty() ? json::value(nullptr) : json::value(json::object{{"name", p.location}})},
            {"attribution", nullptr},
            {"users_in_photo", json::array{}},
        });
    }
    return Reply::Json(200, json::object{{"pagination", json::object{}},
                                         {"data", std::move(data)},
                                         {"meta", json::object{{"code", 200}}}});
}

}  // namespace contentserver
