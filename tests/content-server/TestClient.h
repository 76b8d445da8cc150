#pragma once
// auto client = ClientFor(server);
// auto res = client.Get("/wp-json/wp/v2/posts");
// auto posts = ParseJson(res->body);
//
// Small helpers shared by the content-server tests.
#include "ContentServerProcess.h"

#include <optional>
#include <string>

#include <boost/json.hpp>
#include <httplib.h>

namespace contentservertest {

namespace json = boost::json;
using velunor_test::ContentServerOptions;
using velunor_test::ContentServerProcess;

httplib::Client ClientFor(const ContentServerProcess& server);
// A null value when `text` is not JSON.
json::value ParseJson(const std::string& text);
// The member `key` of an object, or null when absent or not an object.
const json::value& Member(const json::value& value, std::string_view key);
std::string Text(const json::value& value, std::string_view key);

// A bearer token for the server's service account; empty when the server refused.
std::string FetchToken(const ContentServerProcess& server);
httplib::Headers Bearer(const std::string& token);

struct PictureSize {
    int width = 0;
    int height = 0;
};
// The size in a JPEG's header; empty when the bytes are no JPEG.
std::optional<PictureSize> JpegSize(const std::string& bytes);

std::string ReadFile(const std::filesystem::path& file);

}  // namespace contentservertest
