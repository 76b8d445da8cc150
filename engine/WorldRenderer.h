#pragma once
// auto* sky = backdrop->Add<WorldRenderer>(); sky->material->SetTextureOffset("_MainTex", {0.1f, 0});
//
// Draws its object's mesh in the 3D world with a material. Data only: the desktop shell draws it.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Material.h"

namespace engine {

class WorldRenderer : public Component {
public:
    std::string mesh;  // a shipped mesh's path
    std::shared_ptr<Material> material = std::make_shared<Material>();
};

}  // namespace engine
