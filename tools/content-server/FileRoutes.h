#pragma once
// FileRoutes files(demo, dataDir / "videos");
// files.Register(server);  // /wp-content/uploads/..., /media/photos/..., /videos/2019/...
//
// Pictures and trip videos, streamed from disk in pieces with their Content-Length, so a
// large video never sits in memory. File names from the address are checked first.
#include "DemoContent.h"
#include "Router.h"

#include <filesystem>
#include <vector>

namespace contentserver {

class FileRoutes {
public:
    FileRoutes(const DemoContent& demo, std::filesystem::path dataVideos)
        : demo_(demo), dataVideos_(std::move(dataVideos)) {}
    void Register(Router& router);

    static std::string ContentTypeOf(const std::filesystem::path& file);

private:
    // The first folder that holds `name` as a regular file wins.
    static Reply Serve(const std::vector<std::filesystem::path>& folders, const std::string& name);

    const DemoContent& demo_;
    std::filesystem::path dataVideos_;
};

}  // namespace contentserver
