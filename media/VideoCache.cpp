/*
 * Renames an unplayable file of the videos folder so that its old name is free again, and reports
 * whether that worked.
 */
#include "media/VideoCache.h"

#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "net/WebAPI.h"

bool MoveAsideDamagedVideo(const std::string& path) {
    if (path.empty() || !engine::Runtime::HasCurrent()) return false;
    const std::filesystem::path file = std::filesystem::path(path).lexically_normal();
    const std::filesystem::path folder = net::WebAPI::VideosFolderIn(engine::Runtime::Current()).lexically_normal();
    // Both sides are normalized, so a path with ".." steps compares by where it leads. Only files
    // directly in the folder pass, not those in subfolders.
    if (file.parent_path() != folder) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::filesystem::path aside = file;
    aside += ".damaged";
    // "a.mp4" becomes "a.mp4.damaged", replacing an earlier file of that name.
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        engine::Log::Warning("The damaged video " + file.string() + " could not be moved aside: " + ec.message());
        return false;
    }
    engine::Log::Warning("The cached video " + file.string() + " cannot be played; it was moved to " + aside.string() +
                         " and will be downloaded again");
    return true;
}
