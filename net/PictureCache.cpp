/*
 * Keeps pictures on disk as JPEG files and reads them back. DecodeAndStore turns received bytes
 * into a texture, which StorePicture encodes and ReplaceFile puts in place; LoadPictureFile is the
 * way back.
 */
#include "net/PictureCache.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/ImageDecoder.h"
#include "engine/ImageEncoder.h"

namespace net {

std::optional<engine::Texture> LoadPictureFile(const std::filesystem::path& path) {
    std::error_code ec;
    // A missing file, a folder and bytes that do not decode all give the same empty result. The
    // error code overload keeps a failed lookup from throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto decoded = engine::DecodeImage(bytes.str());
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
}

engine::Result<> ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
    // A name of its own per writer, so concurrent writers never share a temporary file.
    static std::atomic<unsigned> counter{0};
    // Sits beside the target, so the rename stays within one file system and swaps the whole file
    // at once. For a.jpg, process 812 starts with a.jpg.part-812-0.
    const std::filesystem::path temporary =
        path.string() + ".part-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return engine::Failure("cannot write " + temporary.string() + ": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeErrno = errno;
    // No fsync: a file cut by a power loss does not decode, and one that does not decode is
    // fetched again.
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(temporary, ec);
        return engine::Failure("cannot write " + path.string() + ": " + std::strerror(written ? errno : writeErrno));
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // A separate code, so the clean-up cannot overwrite the rename error reported below.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return engine::Failure("cannot put " + path.string() + " in place: " + ec.message());
    }
    return engine::Result<>::Ok();
}

engine::Result<> StorePicture(const engine::Texture& texture, const std::filesystem::path& path) {
    // Encodes the decoded texture again, so the file is JPEG whatever format the bytes arrived in.
    auto jpeg = engine::EncodeJpeg(texture, kPictureQuality);
    if (!jpeg) return engine::Failure(jpeg.Error());
    return ReplaceFile(path, *jpeg);
}

engine::Result<StoredPicture> DecodeAndStore(std::string_view bytes, const std::filesystem::path& path) {
    auto decoded = engine::DecodeImage(bytes);
    if (!decoded) return engine::Failure(decoded.Error());
    StoredPicture out{std::move(*decoded), {}};
    // A failed write does not fail the call: the texture is still returned, with the reason in
    // writeError.
    if (auto stored = StorePicture(out.texture, path); !stored) out.writeError = stored.Error();
    return out;
}

}  // namespace net
