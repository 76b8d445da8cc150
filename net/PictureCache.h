#pragma once
// auto picture = net::LoadPictureFile(folder / "2102.jpg");            // nothing: fetch it again
// auto stored = net::DecodeAndStore(downloadedBytes, folder / "2102.jpg");  // on a worker
//
// The files of the news pictures: each holds the picture re-encoded as JPEG at quality 75,
// whatever format the server sent. A file is written under a temporary name beside its place
// and renamed over it, so a crash or two writers at once never leave half a JPEG there, and
// of two writers the later rename wins. A file that does not decode counts as absent, so a
// damaged copy is fetched and replaced instead of showing a broken picture for good.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Result.h"
#include "engine/Texture.h"

namespace net {

inline constexpr int kPictureQuality = 75;

struct StoredPicture {
    engine::Texture texture;
    std::string writeError;  // empty when the file was written
};

// The picture in the file, decoded; nothing when there is no file or it does not decode.
std::optional<engine::Texture> LoadPictureFile(const std::filesystem::path& path);

// Writes the picture to `path` as JPEG. Touches no scene object, so it runs on a worker.
engine::Result<> StorePicture(const engine::Texture& texture, const std::filesystem::path& path);

// Decodes a downloaded picture and writes it to `path` as JPEG. Fails only when the bytes are
// no picture; a file that cannot be written leaves the picture usable, with the reason.
engine::Result<StoredPicture> DecodeAndStore(std::string_view bytes, const std::filesystem::path& path);

// Writes `bytes` to a temporary file beside `path` and renames it over `path`.
engine::Result<> ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace net
