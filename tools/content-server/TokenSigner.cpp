/*
 * Builds and checks tokens of three base64url parts joined by dots: header, payload and signature.
 * Issue serialises the two JSON parts, signs their encoded text and appends the result; Verify
 * takes the token apart, recomputes the signature over the same text and only then reads the
 * claims. Both go through Sign with key_, so they must share the key. The caller supplies the
 * current time.
 */
#include "TokenSigner.h"

#include "Secrets.h"

#include <boost/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace contentserver {
namespace json = boost::json;

TokenSigner::TokenSigner(std::string key, std::int64_t ttlSeconds) : key_(std::move(key)), ttlSeconds_(ttlSeconds) {}

std::string TokenSigner::Base64UrlEncode(std::string_view bytes) {
    // Every 3 bytes, or part of 3, take 4 characters, and EVP_EncodeBlock adds a closing NUL,
    // hence the extra 1: 32 bytes need 4 * 11 + 1 = 45. It returns 44, the resize drops the NUL,
    // and trimming one '=' leaves 43.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    return out;
}

bool TokenSigner::Base64UrlDecode(std::string_view text, std::string& bytes) {
    bytes.clear();
    // One character left over after groups of four carries 6 bits, less than a byte, so no
    // encoding has such a length. The padding below is therefore at most 2.
    if (text.size() % 4 == 1) return false;
    std::string padded;
    padded.reserve(text.size() + 3);
    for (char c : text) {
        if (c == '-') padded.push_back('+');
        else if (c == '_') padded.push_back('/');
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) padded.push_back(c);
        else return false;
    }
    // EVP_DecodeBlock needs whole groups of four: 43 characters get one '=', decode to 33 bytes,
    // and dropping the padding byte leaves 32.
    std::size_t padding = 0;
    while (padded.size() % 4 != 0) {
        padded.push_back('=');
        ++padding;
    }
    std::string out(padded.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(padded.data()), static_cast<int>(padded.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts the padding as zero bytes.
    out.resize(static_cast<std::size_t>(n) - padding);
    // Only the one canonical spelling: unused low bits in the last character would let
    // several texts stand for one signature.
    if (Base64UrlEncode(out) != text) return false;
    bytes = std::move(out);
    return true;
}

std::string TokenSigner::Sign(std::string_view signingInput) const {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
             reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size(), mac, &length) == nullptr) {
        // Empty marks failure; a real result is 32 bytes long, so Issue and Verify can test for
        // it.
        return {};
    }
    return std::string(reinterpret_cast<const char*>(mac), length);
}

std::string TokenSigner::Issue(const std::string& issuer, const std::string& userId, std::int64_t now) const {
    const json::object header{{"typ", "JWT"}, {"alg", "HS256"}};
    const json::object payload{
        {"iss", issuer},
        {"iat", now},
        {"nbf", now},
        {"exp", now + ttlSeconds_},
        {"data", json::object{{"user", json::object{{"id", userId}}}}},
    };
    // The signature covers the encoded text, not the JSON, so Verify never has to reproduce this
    // serialisation.
    std::string input = Base64UrlEncode(json::serialize(header)) + "." + Base64UrlEncode(json::serialize(payload));
    const std::string signature = Sign(input);
    if (signature.empty()) return {};
    return input + "." + Base64UrlEncode(signature);
}

TokenCheck TokenSigner::Verify(std::string_view token, std::int64_t now) const {
    // The verdict starts as Malformed, so an early return that sets no other verdict reports that.
    TokenCheck check;
    const auto firstDot = token.find('.');
    if (firstDot == std::string_view::npos) return check;
    const auto secondDot = token.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos || token.find('.', secondDot + 1) != std::string_view::npos) return check;

    std::string headerText;
    std::string payloadText;
    std::string signature;
    if (!Base64UrlDecode(token.substr(0, firstDot), headerText) ||
        !Base64UrlDecode(token.substr(firstDot + 1, secondDot - firstDot - 1), payloadText) ||
        !Base64UrlDecode(token.substr(secondDot + 1), signature)) {
        return check;
    }
    std::error_code ec;
    const json::value header = json::parse(headerText, ec);
    if (ec || !header.is_object()) return check;
    const auto* alg = header.as_object().if_contains("alg");
    // Only our own algorithm: a token that names another (or "none") is refused outright.
    if (alg == nullptr || !alg->is_string() || alg->as_string() != "HS256") return check;

    const std::string expected = Sign(token.substr(0, secondDot));
    if (expected.empty() || !Secrets::ConstantTimeEquals(expected, signature)) {
        check.verdict = TokenVerdict::BadSignature;
        return check;
    }
    const json::value payload = json::parse(payloadText, ec);
    if (ec || !payload.is_object()) return check;
    const auto& claims = payload.as_object();
    const auto* exp = claims.if_contains("exp");
    const auto* nbf = claims.if_contains("nbf");
    if (exp == nullptr || !exp->is_int64()) return check;
    // The expiry second itself is too late: issued at 1000 with a lifetime of 60, a token is good
    // at 1059 and Expired at 1060. A token whose nbf still lies ahead gets the same verdict.
    if (now >= exp->as_int64() || (nbf != nullptr && nbf->is_int64() && now < nbf->as_int64())) {
        check.verdict = TokenVerdict::Expired;
        return check;
    }
    // A missing or non-string id does not fail the token; userId stays empty, and the caller has
    // to compare it.
    const auto* user = claims.if_contains("data");
    if (user != nullptr && user->is_object()) {
        if (const auto* u = user->as_object().if_contains("user"); u != nullptr && u->is_object()) {
            if (const auto* id = u->as_object().if_contains("id"); id != nullptr && id->is_string()) {
                check.userId = std::string(id->as_string());
            }
        }
    }
    check.verdict = TokenVerdict::Valid;
    return check;
}

}  // namespace contentserver
