#pragma once
// auto* camera = scene.CreateRoot("MainCamera")->Add<Camera>();
// camera->fieldOfView = 50; camera->GetObject().localPosition = {0, 0, -4};   // looks along +z
//
// A view of the 3D world from its object's place, looking along the object's forward axis
// (+z), with y up. Data only: the desktop shell draws the world through every enabled camera,
// lower depth first, before the screen-overlay canvases.
#include "engine/Component.h"
#include "engine/ui/Color.h"

namespace engine {

enum class CameraClear { SolidColor, Sky, DepthOnly, Nothing };

class Camera : public Component {
public:
    float fieldOfView = 60;   // vertical, degrees
    float nearClip = 0.3f, farClip = 1000;
    CameraClear clear = CameraClear::SolidColor;
    Color clearColor = Color::FromRgba32(0x0B1A2EFF);
    int depth = 0;   // cameras draw in increasing depth
};

}  // namespace engine
