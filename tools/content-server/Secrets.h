#pragma once
// auto password = Secrets::Resolve({"VELUNOR_SERVICE_PASSWORD", options.servicePasswordFile,
//                                   dataDir / "service-password"});
//
// A secret comes from the environment, else from a file the operator names, else from a
// file in the data folder that is made with a random value on first start (mode 0600).
// Secrets are never printed; callers keep them out of every log line.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace contentserver {

struct SecretSource {
    const char* environmentVariable = nullptr;
    std::filesystem::path operatorFile;   // empty: not given
    std::filesystem::path generatedFile;  // made on first start when the others are absent
};

struct SecretResult {
    std::string value;
    std::string error;  // set when no secret could be had
};

class Secrets {
public:
    static SecretResult Resolve(const SecretSource& source);
    // The signing key: random bytes kept in `file` (mode 0600), made on first start.
    static SecretResult LoadOrCreateKey(const std::filesystem::path& file, std::size_t bytes);

    // `bytes` random bytes from OpenSSL, written as base64url without padding.
    static std::string RandomText(std::size_t bytes);
    // Compares without an early exit, so the time taken does not tell where texts differ.
    static bool ConstantTimeEquals(std::string_view a, std::string_view b);
};

}  // namespace contentserver
