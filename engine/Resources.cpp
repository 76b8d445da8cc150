/*
 * Looks up shipped templates, records and files by relative path. File access goes through
 * Resolve, which checks the path's form before joining it to the assets folder; ReadText builds on
 * that, and LoadPicture decodes what ReadText returns and caches the outcome. Absent entries come
 * back as null or nothing rather than as exceptions. The assets folder must be set before files
 * can be read, since Resolve refuses everything while it is empty.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/ImageDecoder.h"
#include "engine/Log.h"

namespace engine {
namespace {

// Checks the path part by part, so "a/../b" is refused although it would stay inside, while "..a"
// is an ordinary name. A zero byte is refused because system calls would end the path there.
bool IsSafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == ".." || part.find('\\') != std::string_view::npos) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// Registering a path again replaces the earlier template.
void Resources::RegisterTemplate(std::string path, Template build) { templates_[std::move(path)] = std::move(build); }

// The pointer leads into the map and stays valid when other paths are added; registering the same
// path again changes the function it points to.
const Resources::Template* Resources::FindTemplate(std::string_view path) const {
    auto it = templates_.find(path);
    return it == templates_.end() ? nullptr : &it->second;
}

void Resources::RegisterAsset(std::string path, std::shared_ptr<Asset> asset) { records_[std::move(path)] = std::move(asset); }

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path) const {
    if (!IsSafeRelative(path) || assets_.empty()) return std::nullopt;
    std::filesystem::path full = assets_ / std::filesystem::path(std::string(path));
    std::error_code ec;
    // The error code form reports an unreachable path as false instead of throwing. Folders are
    // refused as well.
    if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
    return full;
}

// Binary mode keeps the bytes exact, which pictures need. An empty file gives an empty string,
// distinct from nothing.
std::optional<std::string> Resources::ReadText(std::string_view path) const {
    auto full = Resolve(path);
    if (!full) return std::nullopt;
    std::ifstream in(*full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::shared_ptr<const Texture> Resources::LoadPicture(std::string_view path) {
    if (path.empty()) return nullptr;
    if (auto it = pictures_.find(path); it != pictures_.end()) return it->second;
    std::shared_ptr<const Texture> picture;
    std::string error = "no such file";
    if (auto bytes = ReadText(path)) {
        auto decoded = DecodeImage(*bytes);
        if (decoded) picture = std::make_shared<const Texture>(std::move(*decoded));
        else error = decoded.Error();
    }
    if (!picture) Log::Warning("The picture " + std::string(path) + " cannot be shown: " + error);
    // Failures are stored as null too, so a broken picture is neither decoded nor logged again; a
    // file that appears later is not noticed.
    pictures_.emplace(std::string(path), picture);
    return picture;
}

// An empty folder name lists the whole assets folder, and a missing folder gives an empty list.
// Results are relative to the assets folder, not to the one asked for, so they can go straight
// back to ReadText.
std::vector<std::string> Resources::List(std::string_view folder) const {
    std::vector<std::string> out;
    if (!folder.empty() && !IsSafeRelative(folder)) return out;
    std::error_code ec;
    const auto base = assets_ / std::filesystem::path(std::string(folder));
    for (std::filesystem::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) out.push_back(std::filesystem::relative(it->path(), assets_, ec).generic_string());
    }
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::filesystem::path Resources::FindAssetsFolder() {
    if (const char* env = std::getenv("VELUNOR_ASSETS_DIR"); env && *env) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the program's folder and stops before the root. For /opt/app/bin/run it
        // tries /opt/app/bin, then /opt/app, then /opt, looking in each for "assets" before the
        // "share" layout, so the closest match wins.
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "assets", ec)) return dir / "assets";
            if (std::filesystem::is_directory(dir / "share" / "velunor" / "assets", ec)) return dir / "share" / "velunor" / "assets";
        }
    }
#ifdef VELUNOR_ASSETS_DIR
    return VELUNOR_ASSETS_DIR;
#else
    // This fallback is relative, so it depends on the working directory.
    return "assets";
#endif
}

}  // namespace engine
