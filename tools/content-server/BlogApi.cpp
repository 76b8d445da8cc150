/*
 * Serves demo blog content in the shape of the WordPress REST API: a paged post list, single
 * posts, media records, and each post as a small HTML page. Register ties URL patterns to
 * handlers, which look records up in demo_ and build the reply anew for each request. Stored post
 * texts carry an {{origin}} mark in place of a host, and the origin from the request context is
 * filled in on the way out. An id or slug that is not found ends in a WordPress-style 404.
 */
#include "BlogApi.h"

#include "Paging.h"
#include "RequestParams.h"
#include "WallClock.h"

#include <boost/json.hpp>

namespace contentserver {
namespace json = boost::json;
namespace {

// Replaces each {{origin}} mark, so {{origin}}/a.jpg becomes a full URL. The search goes on behind
// the inserted origin, so inserted text is not scanned again and the loop ends whatever the origin
// holds.
std::string WithOrigin(std::string text, const std::string& origin) {
    static constexpr std::string_view kMark = "{{origin}}";
    for (auto at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at + origin.size())) {
        text.replace(at, kMark.size(), origin);
    }
    return text;
}

// Builds an array even for a single address, because WordPress allows several links under one
// relation.
json::array Hrefs(std::initializer_list<std::string> hrefs) {
    json::array out;
    for (const auto& h : hrefs) out.push_back(json::object{{"href", h}});
    return out;
}

// In the WordPress API, embeddable marks a link whose target ?_embed can put into the answer.
json::array EmbeddableHref(const std::string& href) {
    return json::array{json::object{{"embeddable", true}, {"href", href}}};
}

// Gives an empty array, not null, for a post without categories or tags.
json::array IntList(const std::vector<std::int64_t>& values) {
    json::array out;
    for (const auto v : values) out.push_back(v);
    return out;
}

// Drops the folders and the last extension: 2019/05/praia.jpg gives praia, and a.b.jpg gives a.b.
// A name without a dot comes back whole.
std::string FileStem(const std::string& file) {
    const auto slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Shared by posts and media, so an unknown media id is answered with the post wording too.
Reply InvalidId() { return Reply::WpError(404, "rest_post_invalid_id", "Invalid post ID."); }

}  // namespace

// The file is relative to the uploads folder and has no leading slash, as one is put before it
// here.
std::string BlogApi::UploadUrl(const std::string& origin, const std::string& file) {
    return origin + "/wp-content/uploads/" + file;
}

// Makes text fit for HTML content and for attribute values in either kind of quotes. Each input
// character is looked at once, so the ampersand that starts an entity written here is not escaped
// again. Other bytes, UTF-8 sequences included, pass unchanged.
std::string BlogApi::EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#039;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// The handlers capture this, so the object has to live as long as the router may call them. The
// last pattern covers a single path segment of lower-case letters, digits and hyphens, so it does
// not fit a whole API path, which has several.
void BlogApi::Register(Router& router) {
    router.Get(R"(/wp-json/wp/v2/posts/?)", [this](const auto& req, const auto& ctx) { return Posts(req, ctx); });
    router.Get(R"(/wp-json/wp/v2/posts/(\d+))", [this](const auto& req, const auto& ctx) { return Post(req, ctx); });
    router.Get(R"(/wp-json/wp/v2/media/(\d+))", [this](const auto& req, const auto& ctx) { return Media(req, ctx); });
    router.Get(R"(/([a-z0-9-]+)/?)", [this](const auto& req, const auto& ctx) { return Page(req, ctx); });
}

// Paging is settled before a post is built: Read takes the values from the query, Check compares
// them with the number of posts, and either may return the reply that ends the request.
Reply BlogApi::Posts(const httplib::Request& req, const RequestContext& ctx) const {
    PageRequest page;
    if (auto bad = Paging::Read(RequestParams::Query(req), page)) return *bad;
    if (auto bad = Paging::Check(page, demo_.posts.size())) return *bad;
    const auto [first, count] = Paging::Slice(page, demo_.posts.size());
    // Presence is what counts, so _embed with any value, even 0, switches embedding on.
    const bool embed = req.has_param("_embed");
    json::array posts;
    // The index has no check of its own here, so the range from Slice must lie within demo_.posts.
    for (std::size_t i = first; i < first + count; ++i) {
        json::object post = PostJson(demo_.posts[i], ctx.origin);
        if (embed) post["_embedded"] = Embedded(demo_.posts[i], ctx.origin);
        posts.push_back(std::move(post));
    }
    Reply reply = Reply::Json(200, posts);
    // The headers are given the size of the full list, not of the page just built.
    Paging::AddHeaders(reply, page, demo_.posts.size(), ctx.origin + "/wp-json/wp/v2/posts");
    return reply;
}

Reply BlogApi::Post(const httplib::Request& req, const RequestContext& ctx) const {
    // The route lets digits of any length through. Text that yields no id in the range 1 to
    // INT64_MAX is answered like an id that no post has.
    const auto id = RequestParams::Integer(req.matches[1].str(), 1, INT64_MAX);
    const DemoPost* post = id ? demo_.FindPost(*id) : nullptr;
    if (post == nullptr) return InvalidId();
    json::object out = PostJson(*post, ctx.origin);
    if (req.has_param("_embed")) out["_embedded"] = Embedded(*post, ctx.origin);
    return Reply::Json(200, out);
}

Reply BlogApi::Media(const httplib::Request& req, const RequestContext& ctx) const {
    const auto id = RequestParams::Integer(req.matches[1].str(), 1, INT64_MAX);
    const DemoMedia* media = id ? demo_.FindMedia(*id) : nullptr;
    if (media == nullptr) return InvalidId();
    return Reply::Json(200, MediaJson(*media, ctx.origin));
}

// Compares slugs in list order, so the first match is shown. The route keeps a trailing slash out
// of the captured slug.
Reply BlogApi::Page(const httplib::Request& req, const RequestContext& ctx) const {
    const std::string slug = req.matches[1].str();
    for (const DemoPost& p : demo_.posts) {
        if (p.slug != slug) continue;
        return Reply::Text(200, "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>" + p.title +
                                    " &#8211; Calvora</title></head>\n<body><article><h1>" + p.title + "</h1>\n" +
                                    WithOrigin(p.content, ctx.origin) + "</article></body></html>\n");
    }
    return Reply::WpError(404, "not_found", "No such page.");
}

json::object BlogApi::PostJson(const DemoPost& p, const std::string& origin) const {
    const std::string api = origin + "/wp-json/wp/v2";
    const std::string self = api + "/posts/" + std::to_string(p.id);
    // Null both when the post names no picture, id 0, and when no media record has that id. Either
    // way the client sees featured_media 0 and no wp:featuredmedia link, so it is not sent to a
    // record that would answer 404.
    const DemoMedia* featured = p.featuredMedia != 0 ? demo_.FindMedia(p.featuredMedia) : nullptr;
    // Revisions are posts of their own; the demo keeps one per post, at the post's id + 2.
    const std::int64_t revision = p.id + 2;

    json::object links{
        {"self", Hrefs({self})},
        {"collection", Hrefs({api + "/posts"})},
        {"about", Hrefs({api + "/types/post"})},
        {"author", EmbeddableHref(api + "/users/" + std::to_string(p.author))},
        {"replies", EmbeddableHref(api + "/comments?post=" + std::to_string(p.id))},
        {"version-history", json::array{json::object{{"count", 1}, {"href", self + "/revisions"}}}},
        {"predecessor-version",
         json::array{json::object{{"id", revision}, {"href", self + "/revisions/" + std::to_string(revision)}}}},
    };
    // Added after the initializer because it depends on the post. Boost.JSON objects keep
    // insertion order, so it still lands before wp:attachment.
    if (featured != nullptr) links["wp:featuredmedia"] = EmbeddableHref(api + "/media/" + std::to_string(featured->id));
    links["wp:attachment"] = Hrefs({api + "/media?parent=" + std::to_string(p.id)});
    // Both taxonomies share the relation wp:term, so each entry names its own.
    links["wp:term"] = json::array{
        json::object{{"taxonomy", "category"}, {"embeddable", true}, {"href", api + "/categories?post=" + std::to_string(p.id)}},
        json::object{{"taxonomy", "post_tag"}, {"embeddable", true}, {"href", api + "/tags?post=" + std::to_string(p.id)}},
    };
    // Declares the wp prefix: a reader puts the part after the colon, such as term in wp:term, in
    // place of {rel}.
    links["curies"] = json::array{json::object{{"name", "wp"}, {"href", "https://api.w.org/{rel}"}, {"templated", true}}};

    // The site-time and GMT forms of each date come from one stored GMT time, so they cannot
    // disagree. The title goes out as stored, while content and excerpt first get the origin
    // filled in.
    return json::object{
        {"id", p.id},
        {"date", WallClock::FormatSiteTime(p.dateGmt)},
        {"date_gmt", WallClock::FormatGmt(p.dateGmt)},
        {"guid", json::object{{"rendered", origin + "/?p=" + std::to_string(p.id)}}},
        {"modified", WallClock::FormatSiteTime(p.modifiedGmt)},
        {"modified_gmt", WallClock::FormatGmt(p.modifiedGmt)},
        {"slug", p.slug},
        {"status", "publish"},
        {"type", "post"},
        {"link", origin + "/" + p.slug + "/"},
        {"title", json::object{{"rendered", p.title}}},
        {"content", json::object{{"rendered", WithOrigin(p.content, origin)}, {"protected", false}}},
        {"excerpt", json::object{{"rendered", WithOrigin(p.excerpt, origin)}, {"protected", false}}},
        {"author", p.author},
        {"featured_media", featured != nullptr ? featured->id : 0},
        {"comment_status", p.commentStatus},
        {"ping_status", p.pingStatus},
        {"sticky", p.sticky},
        {"template", ""},
        {"format", p.format},
        {"meta", json::array{}},
        {"categories", IntList(p.categories)},
        {"tags", IntList(p.tags)},
        {"_links", std::move(links)},
    };
}

// What ?_embed adds: the author and, when there is one, the featured picture's record.
json::object BlogApi::Embedded(const DemoPost& p, const std::string& origin) const {
    // Name and slug are the same for all posts; just the id follows the post's author.
    json::object embedded{
        {"author", json::array{json::object{{"id", p.author},
                                            {"name", "Calvora"},
                                            {"slug", "calvora"},
                                            {"link", origin + "/author/calvora/"}}}},
    };
    // The same test as in PostJson, so the embedded record is there exactly when the link to it
    // is.
    if (const DemoMedia* featured = p.featuredMedia != 0 ? demo_.FindMedia(p.featuredMedia) : nullptr)
        embedded["wp:featuredmedia"] = json::array{MediaJson(*featured, origin)};
    return embedded;
}

// Used by both the media route and ?_embed, so the two give the same record for a picture.
json::object BlogApi::MediaJson(const DemoMedia& m, const std::string& origin) const {
    const std::string api = origin + "/wp-json/wp/v2";
    const std::string source = UploadUrl(origin, m.file);
    const std::string slug = FileStem(m.file);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string baseName = m.file.substr(m.file.rfind('/') + 1);
    // One stored time serves as both date and modified. The alt text is escaped inside the HTML of
    // the description but left plain in alt_text, which is JSON data. A picture attached to no
    // post has post null, not 0.
    return json::object{
        {"id", m.id},
        {"date", WallClock::FormatSiteTime(m.dateGmt)},
        {"date_gmt", WallClock::FormatGmt(m.dateGmt)},
        {"guid", json::object{{"rendered", source}}},
        {"modified", WallClock::FormatSiteTime(m.dateGmt)},
        {"modified_gmt", WallClock::FormatGmt(m.dateGmt)},
        {"slug", slug},
        {"status", "inherit"},
        {"type", "attachment"},
        {"link", origin + "/" + slug + "/"},
        {"title", json::object{{"rendered", m.title}}},
        {"author", 1},
        {"comment_status", "closed"},
        {"ping_status", "closed"},
        {"template", ""},
        {"meta", json::array{}},
        {"description", json::object{{"rendered", "<p class=\"attachment\"><a href=\"" + source + "\"><img width=\"" +
                                                      std::to_string(m.width) + "\" height=\"" +
                                                      std::to_string(m.height) + "\" src=\"" + source + "\" alt=\"" +
                                                      EscapeHtml(m.altText) + "\" /></a></p>\n"}}},
        {"caption", json::object{{"rendered", ""}}},
        {"alt_text", m.altText},
        {"media_type", "image"},
        {"mime_type", "image/jpeg"},
        {"media_details",
         json::object{
             {"width", m.width},
             {"height", m.height},
             {"file", m.file},
             {"sizes", json::object{{"full", json::object{{"file", baseName},
                                                          {"width", m.width},
                                                          {"height", m.height},
                                                          {"mime_type", "image/jpeg"},
                                                          {"source_url", source}}}}},
             {"image_meta", json::object{{"caption", ""}, {"copyright", "Calvora"}, {"title", ""}}},
         }},
        {"post", m.post != 0 ? json::value(m.post) : json::value(nullptr)},
        {"source_url", source},
        {"_links",
         json::object{
             {"self", Hrefs({api + "/media/" + std::to_string(m.id)})},
             {"collection", Hrefs({api + "/media"})},
             {"about", Hrefs({api + "/types/attachment"})},
             {"author", EmbeddableHref(api + "/users/1")},
             {"replies", EmbeddableHref(api + "/comments?post=" + std::to_string(m.id))},
         }},
    };
}

}  // namespace contentserver
