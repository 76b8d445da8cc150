// What the client makes of answers before it logs them or keeps them: redaction, the
// server's error message, and whether a body is a video.
#include <gtest/gtest.h>

#include "net/Redact.h"
#include "net/VideoBody.h"
#include "net/WebRequest.h"

namespace {

const std::string kJwt = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJlX2J5dGVz";

}  // namespace

TEST(Redaction, SecretsNeverSurviveAndTheRestDoes) {
    struct Case { std::string text; std::vector<std::string> gone; std::vector<std::string> kept; };
    const Case cases[] = {
        {R"({"success":true,"token":"legacy-s3cret"})", {"legacy-s3cret"}, {"\"success\":true"}},
        {R"({"id":5,"password":"hunter2","Token":"abc","acf":{"email":"ana@exemplo.com.br"}})",
         {"hunter2", "abc"}, {"ana@exemplo.com.br", "\"id\":5"}},
        {R"([{"meta":{"access_token":"IGQV123","senha":"x1"}}])", {"IGQV123", "x1"}, {}},
        {R"({"message":"Bearer )" + kJwt + R"( was refused","link":"http://h/v1?count=1&access_token=IGQV9"})",
         {kJwt, "IGQV9"}, {"was refused", "count=1"}},
        {"plain text with " + kJwt + " inside", {kJwt}, {"plain text with", "inside"}},
        {"token=abc123&user=ana", {"abc123"}, {"user=ana"}},
        {R"(not json: "password": "hunter2")", {"hunter2"}, {"not json"}},
        {"Authorization: Bearer opaque-token-value", {"opaque-token-value"}, {"Authorization"}},
        {R"({"title":{"rendered":"Ol\u00e1"}})", {}, {"Olá"}},
    };
    for (const auto& c : cases) {
        const std::string out = net::RedactSecrets(c.text);
        for (const auto& secret : c.gone) EXPECT_EQ(out.find(secret), std::string::npos) << c.text << " -> " << out;
        for (const auto& text : c.kept) EXPECT_NE(out.find(text), std::string::npos) << c.text << " -> " << out;
        if (!c.gone.empty()) {
            EXPECT_NE(out.find(net::kRedacted), std::string::npos) << out;
        }
    }
}

TEST(ServerMessage, NamesWhatTheServerSaid) {
    struct Case { std::string body; std::string message; };
    const Case cases[] = {
        {R"({"code":"[jwt_auth] incorrect_password","message":"Senha incorreta.","data":{"status":403}})", "Senha incorreta."},
        {R"({"error":"email and password are required"})", "email and password are required"},
        {R"({"meta":{"code":400,"error_type":"OAuthAccessTokenException","error_message":"The access_token provided is invalid."}})",
         "The access_token provided is invalid."},
        {"\n\n  Service Unavailable  \nsecond line", "Service Unavailable"},
        {R"({"code":"x"})", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(net::ServerMessage(c.body), c.message) << c.body;
    const std::string longLine(500, 'a');
    EXPECT_LE(net::ServerMessage(longLine).size(), 204u);
    // A cut never splits a character.
    std::string accents;
    for (int i = 0; i < 150; ++i) accents += "é";
    const std::string cut = net::ServerMessage(accents);
    EXPECT_LT(cut.size(), accents.size());
    EXPECT_EQ(cut.find("\xC3\xA9…"), cut.size() - 5);
}

TEST(VideoBody, OnlyKnownContainersPass) {
    struct Case { std::string head; std::string type; bool ok; };
    const std::string mp4("\0\0\0\x18" "ftypisom\0\0\x02\0isomiso2", 24);
    const Case cases[] = {
        {mp4, "video/mp4", true},
        {mp4, "application/octet-stream", true},
        {mp4, "", true},
        {std::string("\0\0\0\x08" "free\0\0\0\x10" "mdat", 16), "video/quicktime", true},
        {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81", "video/webm", true},
        {std::string("RIFF\x10\0\0\0AVI LIST", 16), "video/x-msvideo", true},
        {"<!DOCTYPE html><html><body>Login</body></html>", "text/html; charset=UTF-8", false},
        {"<!DOCTYPE html><html><body>Login</body></html>", "video/mp4", false},
        {mp4, "text/plain", false},
        {mp4, "TEXT/HTML", false},
        {R"({"code":"rest_no_route"})", "application/json", false},
        {"GIF89a", "application/octet-stream", false},
        {"", "video/mp4", false},
    };
    for (const auto& c : cases) EXPECT_EQ(bool(net::CheckVideoBody(c.head, c.type)), c.ok) << c.type << " " << c.head;
    EXPECT_NE(net::CheckVideoBody("<html>", "text/html").Error().find("nothing was saved"), std::string::npos);
}

TEST(WebQuery, VideoNamesAreEscapedAsOnePathSegment) {
    EXPECT_EQ(net::EscapePathSegment("tour.mp4"), "tour.mp4");
    EXPECT_EQ(net::EscapePathSegment("meu video.mp4"), "meu%20video.mp4");
    EXPECT_EQ(net::EscapePathSegment("tour.mp4?x=1#y"), "tour.mp4%3Fx%3D1%23y");
    EXPECT_EQ(net::EscapePathSegment("São Paulo.mp4"), "S%C3%A3o%20Paulo.mp4");
}
