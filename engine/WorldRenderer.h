#pragma once
// auto* earth = globe->Add<WorldRenderer>(); earth->mesh = Mesh::Sphere();
// earth->material->SetTexture("_MainTex", picture);
//
// Draws its object's mesh in the 3D world with a material. Data only: the desktop shell draws it.
#include <memory>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Mesh.h"

namespace engine {

class WorldRenderer : public Component {
public:
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Material> material = std::make_shared<Material>();
    bool castShadows = true, receiveShadows = true;
    // False: drawn in its own colours, untouched by the sun and the ambient light (a camera's picture).
    bool lit = true;
};

}  // namespace engine
