#pragma once
// auto* look = cameraObject->Add<DragCam>(); look->full_view = true; look->dragSpeed = 10;
// dragArea->onPointerDown.Add([look] { look->Drag_On(); });
//
// Looks around (pitch and yaw) or turns an object about its own vertical axis while a finger
// drags, with a hint that goes 5 s after the first drag.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"

class TextOrientation;

class DragCam : public engine::Component {
public:
    static constexpr float kDegreesPerPixel = 0.0174532924f;

    engine::Handle<engine::Object> touchHelp;
    float dragSpeed = 0;
    bool bilbao = false;
    bool full_view = false;
    bool orientation = false;

    void Drag_On() { onDrag = true; }
    void Drag_Off() { onDrag = false; }
    engine::Routine IERemove_Interface();

    const engine::Vec3& Euler() const { return euler; }

protected:
    void OnFrame() override;
    void OnDisabled() override;

private:
    bool firtTouch = false;
    bool onDrag = false;
    [[maybe_unused]] float X = 0;
    [[maybe_unused]] float Y = 0;
    engine::Vec3 euler;
    [[maybe_unused]] engine::Handle<TextOrientation> textOrientation;
};
