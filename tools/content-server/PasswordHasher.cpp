/*
 * Makes and checks password digests kept as one text: scheme, iteration count, salt and digest,
 * separated by "$". Hash draws a new salt each time, so equal passwords give different texts;
 * Verify reads the salt and count back and derives the digest again with Derive.
 */
#include "PasswordHasher.h"

#include "Secrets.h"
#include "TokenSigner.h"

#include <charconv>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace contentserver {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kDigestBytes = 32;

// Returns 32 raw bytes, or an empty string when OpenSSL fails; both callers test for that.
std::string Derive(std::string_view password, std::string_view salt, int iterations) {
    std::string digest(kDigestBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                          EVP_sha256(), static_cast<int>(digest.size()),
                          reinterpret_cast<unsigned char*>(digest.data())) != 1) {
        return {};
    }
    return digest;
}

// Keeps empty parts, so "a$$b" gives three. The views point into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::string PasswordHasher::Hash(std::string_view password) {
    std::string salt(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) != 1) return {};
    const std::string digest = Derive(password, salt, kIterations);
    if (digest.empty()) return {};
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + TokenSigner::Base64UrlEncode(salt) + "$" +
           TokenSigner::Base64UrlEncode(digest);
}

bool PasswordHasher::Verify(std::string_view password, std::string_view stored) {
    const auto parts = Split(stored, '$');
    // The base64url alphabet has no "$", so a well-formed text splits into exactly four parts.
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    int iterations = 0;
    const auto [end, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // The end check refuses trailing characters, as in "1000x". The count comes from the stored
    // text, so changing kIterations leaves older digests valid, and the upper bound limits the
    // work one text can demand.
    if (ec != std::errc{} || end != parts[1].data() + parts[1].size() || iterations < 1 || iterations > 10000000) {
        return false;
    }
    std::string salt;
    std::string expected;
    if (!TokenSigner::Base64UrlDecode(parts[2], salt) || !TokenSigner::Base64UrlDecode(parts[3], expected)) return false;
    const std::string digest = Derive(password, salt, iterations);
    // The empty test keeps a failed derivation from being compared with an empty stored digest.
    return !digest.empty() && Secrets::ConstantTimeEquals(digest, expected);
}

}  // namespace contentserver
