#pragma once
// TokenSigner signer(key, 7 * 24 * 3600);
// auto token = signer.Issue("http://127.0.0.1:8787", "1", WallClock::Now());
// signer.Verify(token, WallClock::Now()).verdict == TokenVerdict::Valid
//
// Tokens are JSON Web Tokens signed with HMAC-SHA256 under the server's key. A token holds
// its issue time and expiry; nothing about it is stored, so a restart with the same key
// keeps earlier tokens valid until they expire.
#include <cstdint>
#include <string>
#include <string_view>

namespace contentserver {

enum class TokenVerdict { Valid, Malformed, BadSignature, Expired };

struct TokenCheck {
    TokenVerdict verdict = TokenVerdict::Malformed;
    std::string userId;  // set when valid
};

class TokenSigner {
public:
    TokenSigner(std::string key, std::int64_t ttlSeconds);

    std::string Issue(const std::string& issuer, const std::string& userId, std::int64_t now) const;
    TokenCheck Verify(std::string_view token, std::int64_t now) const;

    static std::string Base64UrlEncode(std::string_view bytes);
    // False, with `bytes` left empty, for text that is not base64url.
    static bool Base64UrlDecode(std::string_view text, std::string& bytes);

private:
    std::string Sign(std::string_view signingInput) const;

    std::string key_;
    std::int64_t ttlSeconds_;
};

}  // namespace contentserver
