/*
 * Wraps the requests, JSON reading and JPEG checks the tests share, so that malformed answers come
 * back as null or empty values a test can assert on. FetchToken shows the path: it builds a
 * client, posts the credentials, parses the body and picks out one text.
 */
#include "TestClient.h"

#include <fstream>
#include <sstream>

#include <turbojpeg.h>

namespace contentservertest {

httplib::Client ClientFor(const ContentServerProcess& server) {
    httplib::Client client(server.BaseUrl());
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client;
}

json::value ParseJson(const std::string& text) {
    std::error_code ec;
    json::value value = json::parse(text, ec);
    return ec ? json::value() : value;
}

// Returns a reference into `value`, which must outlive it; the shared static null lets calls be
// chained through absent members without checks in between.
const json::value& Member(const json::value& value, std::string_view key) {
    static const json::value kNull;
    if (!value.is_object()) return kNull;
    const json::value* member = value.as_object().if_contains(key);
    return member != nullptr ? *member : kNull;
}

std::string Text(const json::value& value, std::string_view key) {
    const json::value& member = Member(value, key);
    return member.is_string() ? std::string(member.as_string()) : std::string();
}

std::string FetchToken(const ContentServerProcess& server) {
    auto client = ClientFor(server);
    const auto res = client.Post("/wp-json/jwt-auth/v1/token",
                                 httplib::Params{{"username", server.ServiceUser()},
                                                 {"password", server.ServicePassword()}});
    if (!res || res->status != 200) return {};
    return Text(ParseJson(res->body), "token");
}

httplib::Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

std::optional<PictureSize> JpegSize(const std::string& bytes) {
    tjhandle handle = tjInitDecompress();
    if (handle == nullptr) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // Reads only the header, without decoding the picture.
    const int rc = tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                                       &colorspace);
    tjDestroy(handle);
    // A JPEG ends with the marker FF D9. Checking it catches a file cut off after an intact
    // header, which the header call would accept. The length test comes first so that the indexes
    // stay in range.
    if (rc != 0 || bytes.size() < 4 || static_cast<unsigned char>(bytes[bytes.size() - 2]) != 0xFF ||
        static_cast<unsigned char>(bytes[bytes.size() - 1]) != 0xD9) {
        return std::nullopt;
    }
    return PictureSize{width, height};
}

std::string ReadFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes unchanged; a file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace contentservertest
