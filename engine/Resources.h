#pragma once
// runtime.GetResources().RegisterTemplate("SceneSave", BuildSceneSave);
// if (auto* t = runtime.GetResources().FindTemplate("SceneSave")) runtime.Instantiate(*t, nullptr);
// std::optional<std::string> json = runtime.GetResources().ReadText("trips/velunor.json");
//
// Shipped resources by path: object templates registered in code by the app, and files
// under the assets folder (authored records, sprites). Paths are relative, with "/"
// separators; a path that climbs out of the assets folder is refused. Pictures are decoded
// once and shared by whoever shows them (the app, the desktop shell).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Texture.h"

namespace engine {

class Object;

// A picture shipped with the app, named by its resource path; the desktop loads it.
struct Sprite {
    std::string path;
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

// An authored record shipped with the app (a trip, say), found by its path. Assets are never
// changed at run time, so sharing them is safe.
class Asset {
public:
    virtual ~Asset() = default;
    std::string assetName;
};

class Resources {
public:
    using Template = std::function<void(Object&)>;

    void SetAssetsFolder(std::filesystem::path folder) { assets_ = std::move(folder); }
    const std::filesystem::path& AssetsFolder() const { return assets_; }

    void RegisterTemplate(std::string path, Template build);
    const Template* FindTemplate(std::string_view path) const;

    void RegisterAsset(std::string path, std::shared_ptr<Asset> asset);
    // The asset at the path when it is a T, else null.
    template <class T>
    std::shared_ptr<T> FindAsset(std::string_view path) const {
        auto it = records_.find(path);
        return it == records_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }

    // The file's bytes, or nothing when it is absent, unreadable or outside the folder.
    std::optional<std::string> ReadText(std::string_view path) const;
    // The resource's location on disk, or nothing as above.
    std::optional<std::filesystem::path> Resolve(std::string_view path) const;
    // The picture at the path (JPEG, PNG or WebP), decoded on first use and kept; null when it
    // is absent or cannot be decoded, which is logged once.
    std::shared_ptr<const Texture> LoadPicture(std::string_view path);
    std::shared_ptr<const Texture> LoadPicture(const Sprite& sprite) { return LoadPicture(sprite.path); }

    // The relative paths of the files in a resource folder, sorted.
    std::vector<std::string> List(std::string_view folder) const;

    // The assets folder: VELUNOR_ASSETS_DIR if set, else "assets" beside or above the
    // program, else the one this build was configured with.
    static std::filesystem::path FindAssetsFolder();

private:
    std::filesystem::path assets_;
    std::map<std::string, Template, std::less<>> templates_;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> records_;
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> pictures_;  // null: failed
};

}  // namespace engine
