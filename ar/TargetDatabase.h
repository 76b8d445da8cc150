#pragma once
// auto database = TargetDatabase::Load(runtime.GetResources());   // assets/ar/targets.json
// for (const ReferencePicture& p : database->pictures) ...
//
// The printed pictures the trackers know: each with its name (the image target's
// `targetName`), its printed width in metres and its decoded picture. The list is a JSON
// array of {"name", "picture", "width"} with picture paths under the assets folder.
#include <memory>
#include <string>
#include <vector>

#include "engine/Result.h"
#include "engine/Texture.h"

namespace engine {
class Resources;
}

struct ReferencePicture {
    std::string name;
    float width = 0.2f;  // metres; the height follows from the picture's aspect
    engine::Texture picture;
    float Height() const { return picture.width > 0 ? width * picture.height / picture.width : 0; }
};

struct TargetDatabase {
    std::vector<ReferencePicture> pictures;

    const ReferencePicture* Find(const std::string& name) const;
    static engine::Result<std::shared_ptr<const TargetDatabase>> Load(engine::Resources& resources,
                                                                      const std::string& path = "ar/targets.json");
};
