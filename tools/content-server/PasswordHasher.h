#pragma once
// auto stored = PasswordHasher::Hash("segredo");  // "pbkdf2-sha256$120000$<salt>$<hash>"
// PasswordHasher::Verify("segredo", stored) == true
//
// Passwords of legacy accounts are kept only as salted PBKDF2-HMAC-SHA256 digests.
#include <string>
#include <string_view>

namespace contentserver {

class PasswordHasher {
public:
    static constexpr int kIterations = 120000;

    // Empty when OpenSSL could not make the salt or the digest.
    static std::string Hash(std::string_view password);
    static bool Verify(std::string_view password, std::string_view stored);
};

}  // namespace contentserver
