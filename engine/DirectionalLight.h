#pragma once
// auto* sun = scene.CreateRoot("Sun"); sun->localRotation = Quat::FromEuler({50, -30, 0});
// sun->Add<DirectionalLight>()->intensity = 1.1f;
//
// Light from far away along its object's forward axis (+z), like the sun. The desktop shell
// lights the world with the first enabled one and casts shadows from it.
#include "engine/Component.h"
#include "engine/ui/Color.h"

namespace engine {

class DirectionalLight : public Component {
public:
    Color color;
    float intensity = 1;
};

}  // namespace engine
