/*
 * Finds or makes the server's secrets and compares them. Resolve tries its sources in a fixed
 * order and stops at the first that is present, even if reading it fails; LoadOrCreateKey does the
 * same job for a raw binary key. Both create files exclusively, and a start that loses the race to
 * create one reads the winner's file. Callers learn of failure from a non-empty error, with value
 * left empty.
 */
#include "Secrets.h"

#include "TokenSigner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace contentserver {
namespace {

// Only line ends at the very end go, so a newline added by an editor does no harm while spaces
// stay part of the secret.
std::string TrimLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool ReadWhole(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return !in.bad();
}

// O_EXCL: two servers started on one data folder must not both write a different secret.
bool WriteNewPrivateFile(const std::filesystem::path& file, std::string_view content, std::string& error) {
    // The mode is given at creation, so the file is at no moment open to other users.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    // write may take only part of the data or be interrupted by a signal, so the loop carries on
    // from the bytes already accepted.
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot write " + file.string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

SecretResult ReadSecretFile(const std::filesystem::path& file) {
    SecretResult result;
    std::string text;
    if (!ReadWhole(file, text)) {
        result.error = "cannot read " + file.string();
        return result;
    }
    text = TrimLineEnd(std::move(text));
    // An empty file is an error, so that a blank secret is never handed out as a valid one.
    if (text.empty()) {
        result.error = file.string() + " is empty; put the secret on its first line";
        return result;
    }
    result.value = std::move(text);
    return result;
}

}  // namespace

SecretResult Secrets::Resolve(const SecretSource& source) {
    if (source.environmentVariable != nullptr) {
        const char* value = std::getenv(source.environmentVariable);
        // A variable set to an empty text counts as not set, and the search moves on.
        if (value != nullptr && *value != '\0') return SecretResult{value, {}};
    }
    // Once the operator names a file, its failure is final. Falling back to a generated secret
    // would hide a mistyped path.
    if (!source.operatorFile.empty()) return ReadSecretFile(source.operatorFile);

    std::error_code ec;
    if (std::filesystem::exists(source.generatedFile, ec)) return ReadSecretFile(source.generatedFile);
    SecretResult result;
    // 24 random bytes become 32 base64url characters. The file gets an added newline, which
    // ReadSecretFile trims, so the first start and later ones yield the same value.
    const std::string value = RandomText(24);
    if (value.empty()) {
        result.error = "no random bytes for a secret";
        return result;
    }
    if (!WriteNewPrivateFile(source.generatedFile, value + "\n", result.error)) {
        // Another start may have made it first; its value is the one to use.
        if (std::filesystem::exists(source.generatedFile, ec)) return ReadSecretFile(source.generatedFile);
        return result;
    }
    result.value = value;
    return result;
}

SecretResult Secrets::LoadOrCreateKey(const std::filesystem::path& file, std::size_t bytes) {
    SecretResult result;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::vector<unsigned char> key(bytes);
        if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
            result.error = "no random bytes for the signing key";
            return result;
        }
        std::string raw(key.begin(), key.end());
        OPENSSL_cleanse(key.data(), key.size());
        // Failing to create the file matters only if it still does not exist; otherwise another
        // start made it, and the error is cleared before reading.
        if (!WriteNewPrivateFile(file, raw, result.error) && !std::filesystem::exists(file, ec)) return result;
        result.error.clear();
    }
    std::string raw;
    // The key is read back untrimmed, since a random byte may equal a line end. Fewer than 32
    // bytes are refused, so callers must ask for at least 32.
    if (!ReadWhole(file, raw) || raw.size() < 32) {
        result.error = file.string() + " does not hold a signing key; remove it to make a new one";
        return result;
    }
    result.value = std::move(raw);
    return result;
}

std::string Secrets::RandomText(std::size_t bytes) {
    std::string raw(bytes, '\0');
    // Failure gives an empty text, which callers must check before using it as a secret.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size())) != 1) return {};
    std::string text = TokenSigner::Base64UrlEncode(raw);
    OPENSSL_cleanse(raw.data(), raw.size());
    return text;
}

bool Secrets::ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Digests first, so texts of different lengths take the same time too.
    unsigned char da[EVP_MAX_MD_SIZE];
    unsigned char db[EVP_MAX_MD_SIZE];
    unsigned int la = 0;
    unsigned int lb = 0;
    if (EVP_Digest(a.data(), a.size(), da, &la, EVP_sha256(), nullptr) != 1) return false;
    if (EVP_Digest(b.data(), b.size(), db, &lb, EVP_sha256(), nullptr) != 1) return false;
    // Both digests are 32 bytes long, so CRYPTO_memcmp covers the same length whatever the inputs
    // were.
    return la == lb && CRYPTO_memcmp(da, db, la) == 0 && a.size() == b.size();
}

}  // namespace contentserver
