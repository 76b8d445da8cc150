/*
 * Answers GET requests for pictures and videos with a Reply that names a file on disk, its size
 * and its content type; no file content is read here. Register ties each address pattern to a list
 * of folders, and Serve checks the name and then tries the folders in order. The handlers capture
 * `this`, so the object must outlive their use by the router.
 */
#include "FileRoutes.h"

#include "RequestParams.h"

namespace contentserver {

std::string FileRoutes::ContentTypeOf(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    // Case counts: only the spellings listed here match, and any other extension gets the general
    // binary type.
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".JPG") return "image/jpeg";
    if (ext == ".png") return "image/png";
    if (ext == ".webp") return "image/webp";
    if (ext == ".mp4" || ext == ".MP4") return "video/mp4";
    return "application/octet-stream";
}

Reply FileRoutes::Serve(const std::vector<std::filesystem::path>& folders, const std::string& name) {
    if (!RequestParams::IsSafeFileName(name)) {
        return Reply::WpError(400, "invalid_file_name", "The file name must be one plain path component.");
    }
    for (const auto& folder : folders) {
        const std::filesystem::path file = folder / name;
        std::error_code ec;
        // With `ec` passed, a missing file or folder gives false instead of an exception, and the
        // next folder is tried.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        const auto size = std::filesystem::file_size(file, ec);
        if (ec) continue;
        Reply reply;
        reply.file = file;
        reply.fileSize = size;
        reply.contentType = ContentTypeOf(file);
        return reply;
    }
    return Reply::WpError(404, "not_found", "No such file.");
}

void FileRoutes::Register(Router& router) {
    // The groups are year, month and name: .../2019/07/a.jpg looks for a.jpg in
    // UploadsFolder()/2019/07.
    router.Get(R"(/wp-content/uploads/(\d{4})/(\d{2})/([^/]+))", [this](const auto& req, const auto&) {
        return Serve({demo_.UploadsFolder() / req.matches[1].str() / req.matches[2].str()}, req.matches[3].str());
    });
    router.Get(R"(/media/photos/([^/]+))", [this](const auto& req, const auto&) {
        return Serve({demo_.PhotosFolder()}, req.matches[1].str());
    });
    // Videos put into the data folder come before the demo's own.
    router.Get(R"(/videos/2019/([^/]+))", [this](const auto& req, const auto&) {
        return Serve({dataVideos_, demo_.VideosFolder()}, req.matches[1].str());
    });
}

}  // namespace contentserver
