#pragma once
// rotateSlider->onValueChanged.Add([viewer](float) { viewer->RotateObj(); });
//
// The slider panel of the model viewer: turn and move the model, turn the sun, zoom, and
// switch real-time shadows for the whole app.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

namespace engine {
class Camera;
class Slider;
class Text;
}  // namespace engine

class BasicSystem : public engine::Component {
public:
    engine::Handle<engine::Slider> rotateObjSlider;
    engine::Handle<engine::Slider> dayLightSlider;
    engine::Handle<engine::Slider> zoomSlider;
    engine::Handle<engine::Slider> moveObjSlider;
    engine::Handle<engine::Camera> cam;
    engine::Handle<engine::Object> dayLight;
    engine::Handle<engine::Object> mapObj;
    engine::Handle<engine::Text> texButton;

    void RotateObj();
    void MoveObj();
    void RotateLight();
    void Zoom();
    void ButtonEnabledLight();

private:
    [[maybe_unused]] float rotate = 0;
    bool enabledShadow = false;
};

// Switches the scene's fog off while it is enabled, and on when it is disabled.
class CamFog : public engine::Component {
protected:
    void OnEnabled() override;
    void OnDisabled() override;
};

// Clears the saved AR flag when its scene starts.
class CameraFocusController : public engine::Component {
protected:
    void OnStarted() override;
};
