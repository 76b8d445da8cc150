/*
 * Turns its object by the first touch's movement while onDrag is set. Without full_view a yaw is
 * added to the current rotation; with it, the rotation is rebuilt from the pitch and yaw kept in
 * euler. The first such frame also starts the hint's countdown.
 */
#include "ar/DragCam.h"

#include <algorithm>

#include "engine/Runtime.h"

void DragCam::OnFrame() {
    if (!onDrag) return;
    const auto& touches = GetRuntime().GetInput().Touches();
    if (touches.empty()) return;
    const engine::Vec2 d = touches.front().delta;
    engine::Object& self = GetObject();
    if (!full_view) {
        self.localRotation = self.localRotation * engine::Quat::AngleAxis(d.x * dragSpeed * -kDegreesPerPixel, {0, 1, 0});
    } else {
        euler.x += d.y * dragSpeed * kDegreesPerPixel;
        euler.y -= d.x * dragSpeed * kDegreesPerPixel;
        const float limit = bilbao ? 25.0f : 65.0f;
        // Clamps the stored angle itself, so dragging back from the limit takes effect
        // immediately.
        euler.x = std::clamp(euler.x, -limit, limit);
        self.localRotation = engine::Quat::FromEuler(euler);
    }
    if (!firtTouch) StartRoutine(IERemove_Interface());
}

engine::Routine DragCam::IERemove_Interface() {
    firtTouch = true;
    co_await engine::Seconds(5);
    if (engine::Object* hint = touchHelp.Get()) hint->Deactivate();
}

void DragCam::OnDisabled() {
    if (!orientation) return;
    auto& screen = GetRuntime().GetScreen();
    screen.allowPortrait = true;
    screen.SetOrientation(engine::ScreenOrientation::Portrait);
}
