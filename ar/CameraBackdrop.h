#pragma once
// auto* backdrop = screenObject->Add<CameraBackdrop>(); backdrop->camera = arCamera;
//
// The camera's picture behind the AR scene: a plane in front of the AR camera, far enough to
// be behind every placed object, sized to fill the view, showing the tracker's newest frame.
// It also gives the AR camera the tracker's field of view, so placed objects sit on their
// pictures. Without a camera picture (the scripted tracker) it stays hidden.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Camera;
class WorldRenderer;
}  // namespace engine

class CameraBackdrop : public engine::Component {
public:
    engine::Handle<engine::Camera> camera;
    float distance = 50;  // metres ahead of the camera

protected:
    void OnCreated() override;
    void OnAfterFrame() override;

private:
    std::shared_ptr<const std::vector<uint8_t>> shown_;
};
