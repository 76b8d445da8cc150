/*
 * Follows one finger from its press on the area to its release, matching it by touch id. OnPress
 * starts the hold, and OnFrame or OnDisabled ends it, so each onPointerDown is paired with one
 * onPointerUp.
 */
#include "ar/PointerArea.h"

#include "engine/Runtime.h"

void PointerArea::OnPress(const engine::Touch& touch) {
    if (held_) return;  // a second finger on the same area changes nothing
    held_ = true;
    finger_ = touch.id;
    onPointerDown.Invoke();
}

void PointerArea::OnFrame() {
    if (!held_) return;
    // Stays false if the finger is no longer in the touch list, which counts as a release too.
    bool down = false;
    for (const engine::Touch& t : GetRuntime().GetInput().Touches()) {
        if (t.id != finger_) continue;
        down = t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled;
    }
    if (down) return;
    held_ = false;
    onPointerUp.Invoke();
}

void PointerArea::OnDisabled() {
    if (!held_) return;
    held_ = false;
    onPointerUp.Invoke();
}
