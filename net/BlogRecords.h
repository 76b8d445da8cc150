/*
 * Plain structs that mirror the server's JSON, with the tables that tie the two together. The
 * Boost.Describe lists at the end make the fields visible to generic code, the JsonKey overloads
 * give the keys that differ from the C++ names, and JsonWrites holds back a field from output.
 * FromPostList is the way in for a server answer and fills a BlogData through FromJson.
 */
#pragma once
// net::BlogData blog;
// if (net::BlogData::FromPostList(answer, blog)) Show(blog.data.front().title.rendered);
//
// The content server's post records. Their JSON keys are the field names, except the
// link lists of PostLinks (see JsonKey below); `_links` is read but never written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/JsonRecord.h"

namespace net {

// One-field structs stand for nested objects: {"title": {"rendered": "Hello"}} ends up as
// title.rendered == "Hello".
struct PostGuid { std::string rendered; };
struct PostTitle { std::string rendered; };
struct PostContent { std::string rendered; };
struct PostExcerpt { std::string rendered; };
struct PostString { std::string href; };
struct PostVersion { int32_t count = 0; std::string href; };
struct PostAttachment { std::string href; };
struct PostTerm { std::string taxonomy; bool embeddable = false; std::string href; };
struct PostCuries { std::string name; std::string href; bool templated = false; };

struct PostLinks {
    struct PostEmbeddable { bool embeddable = false; std::string href; };
    std::vector<PostString> self;
    std::vector<PostString> collection;
    std::vector<PostString> about;
    std::vector<PostEmbeddable> author;
    std::vector<PostEmbeddable> replies;
    std::vector<PostVersion> versionpredecessor;
    std::vector<PostVersion> versionhistory;
    std::vector<PostVersion> featuredmedia;
    std::vector<PostAttachment> attachment;
    std::vector<PostTerm> term;
    std::vector<PostCuries> curies;
};

struct PostData {
    int32_t id = 0;
    std::string date;
    std::string date_gmt;
    PostGuid guid;
    PostTitle title;
    PostContent content;
    PostExcerpt excerpt;
    PostLinks _links;
    // A single number, unlike the list of the same name in PostLinks; likewise `featured_media`
    // here is a number and `featuredmedia` there is a list.
    int32_t author = 0;
    int32_t featured_media = 0;
    std::string comment_status;
    std::string ping_status;
    bool sticky = false;
    std::string template_;  // JSON key "template"
    std::string format;
    std::string image;
    std::string modified;
    std::string modified_gmt;
    std::string slug;
    std::string status;
    std::string type;
    std::string link;
    bool HaveImage = true;
};

// Described as a record with one field, `data`, so its own JSON form is an object around the list,
// not the bare list that FromPostList takes.
struct BlogData {
    std::vector<PostData> data;
    // A bare list of posts, as the server answers.
    static engine::Result<> FromPostList(std::string_view json, BlogData& out);
};

struct MediaFeature {
    int32_t id = 0;
    std::string media_type;
    std::string mime_type;
    std::string source_url;
};

// Each list is kept by hand: a field added to a struct stays unknown to Boost.Describe until it is
// named here too. The macros stand in the structs' own namespace, after the full definitions, as
// Boost.Describe requires.
BOOST_DESCRIBE_STRUCT(PostGuid, (), (rendered))
BOOST_DESCRIBE_STRUCT(PostTitle, (), (rendered))
BOOST_DESCRIBE_STRUCT(PostContent, (), (rendered))
BOOST_DESCRIBE_STRUCT(PostExcerpt, (), (rendered))
BOOST_DESCRIBE_STRUCT(PostString, (), (href))
BOOST_DESCRIBE_STRUCT(PostVersion, (), (count, href))
BOOST_DESCRIBE_STRUCT(PostAttachment, (), (href))
BOOST_DESCRIBE_STRUCT(PostTerm, (), (taxonomy, embeddable, href))
BOOST_DESCRIBE_STRUCT(PostCuries, (), (name, href, templated))
BOOST_DESCRIBE_STRUCT(PostLinks::PostEmbeddable, (), (embeddable, href))
BOOST_DESCRIBE_STRUCT(PostLinks, (), (self, collection, about, author, replies, versionpredecessor, versionhistory,
                                      featuredmedia, attachment, term, curies))
BOOST_DESCRIBE_STRUCT(PostData, (), (id, date, date_gmt, guid, title, content, excerpt, _links, author,
                                     featured_media, comment_status, ping_status, sticky, template_, format, image,
                                     modified, modified_gmt, slug, status, type, link, HaveImage))
BOOST_DESCRIBE_STRUCT(BlogData, (), (data))
BOOST_DESCRIBE_STRUCT(MediaFeature, (), (id, media_type, mime_type, source_url))

inline std::string_view JsonKey(const PostLinks*, std::string_view field) {
    // These keys contain hyphens or colons, which a C++ name cannot. So "term" becomes "wp:term",
    // while "self" falls through unchanged. The unnamed pointer parameter only selects the
    // overload for the record type.
    if (field == "versionpredecessor") return "predecessor-version";
    if (field == "versionhistory") return "version-history";
    if (field == "featuredmedia") return "wp:featuredmedia";
    if (field == "attachment") return "wp:attachment";
    if (field == "term") return "wp:term";
    return field;
}
inline std::string_view JsonKey(const PostData*, std::string_view field) {
    // `template` is a C++ keyword, hence the trailing underscore in the field.
    return field == "template_" ? std::string_view("template") : field;
}
// Links are read only: a stored feed carries no links.
inline bool JsonWrites(const PostData*, std::string_view field) { return field != "_links"; }

// Parses straight into the vector because the top level is an array. The result of FromJson is
// passed on unchanged, so callers must check it before using `out`.
inline engine::Result<> BlogData::FromPostList(std::string_view json, BlogData& out) {
    return FromJson(json, out.data);
}

}  // namespace net
