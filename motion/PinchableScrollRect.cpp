/*
 * Measures how long a touch lasts, frame by frame, and starts a waiting routine for each short one
 * that ends. The routine decides between single and double tap by the count in the shared `touch`,
 * which OnFrame keeps overwriting meanwhile.
 */
#include "motion/PinchableScrollRect.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Runtime.h"

void PinchableScrollRect::OnFrame() {
    const engine::Input& input = GetRuntime().GetInput();
    if (input.TouchCount() == 0) {
        touchDuration = 0;
        return;
    }
    touchDuration += static_cast<float>(GetRuntime().GetClock().DeltaTime());
    touch = input.Touches()[0];
    if (touch.phase == engine::TouchPhase::Ended && touchDuration < kTapSeconds) {
        // The serial is the routine's key to its own list entry, as its id is known only once
        // StartRoutine has returned.
        const uint64_t serial = ++nextSerial_;
        if (engine::RoutineId id = StartRoutine(TapRoutine(serial))) tapRoutines_.emplace_back(serial, id);
    }
}

engine::Routine PinchableScrollRect::TapRoutine(uint64_t serial) {
    co_await engine::Seconds(kTapWaitSeconds);
    // The stored touch is the latest one: a second tap within the wait has raised its count.
    const int count = touch.tapCount;
    // The routine takes itself off the list first, so the loop below stops the other waiting
    // routines and not the one running it.
    auto self = std::find_if(tapRoutines_.begin(), tapRoutines_.end(), [&](const auto& r) { return r.first == serial; });
    if (self != tapRoutines_.end()) tapRoutines_.erase(self);
    if (count == 1) {
        engine::Log::Info("Single");
    } else if (count == 2) {
        ChangeLocalScale();
        // The second tap's own routine would otherwise toggle back.
        for (const auto& [s, id] : std::exchange(tapRoutines_, {})) StopRoutine(id);
        engine::Log::Info("Double");
    }
}

void PinchableScrollRect::ChangeLocalScale() {
    isMaxScale = !isMaxScale;
    const float s = isMaxScale ? maxScale : minScale;
    if (engine::Object* o = selectedObject.Get()) o->localScale = {s, s, s};
}
