/*
 * Models a display that turns with a delay. Tick compares the orientation Wanted derives from the
 * request, the allow flags and the device's position with the shown one, and switches after enough
 * differing calls. Width and Height swap the portrait sides by the shown orientation, so the
 * resolution changes together with the turn.
 */
#include "engine/Screen.h"

#include <initializer_list>

namespace engine {
namespace {
bool IsLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}
}  // namespace

void Screen::SetNativeSize(int w, int h) {
    // The smaller side becomes the width, so 1920 by 1080 is stored as 1080 by 1920.
    portraitWidth_ = w < h ? w : h;
    portraitHeight_ = w < h ? h : w;
}

int Screen::Width() const { return IsLandscape(shown_) ? portraitHeight_ : portraitWidth_; }
int Screen::Height() const { return IsLandscape(shown_) ? portraitWidth_ : portraitHeight_; }

ScreenOrientation Screen::Wanted() const {
    // A fixed request bypasses the allow flags.
    if (requested_ != ScreenOrientation::AutoRotation) return requested_;
    auto allowed = [&](ScreenOrientation o) {
        switch (o) {
            case ScreenOrientation::Portrait: return allowPortrait;
            case ScreenOrientation::PortraitUpsideDown: return allowPortraitUpsideDown;
            case ScreenOrientation::LandscapeLeft: return allowLandscapeLeft;
            case ScreenOrientation::LandscapeRight: return allowLandscapeRight;
            default: return false;
        }
    };
    // Face up or face down names no direction, so the shown orientation stays the candidate.
    ScreenOrientation held = shown_;
    switch (physical) {
        case DeviceOrientation::Portrait: held = ScreenOrientation::Portrait; break;
        case DeviceOrientation::PortraitUpsideDown: held = ScreenOrientation::PortraitUpsideDown; break;
        case DeviceOrientation::LandscapeLeft: held = ScreenOrientation::LandscapeLeft; break;
        case DeviceOrientation::LandscapeRight: held = ScreenOrientation::LandscapeRight; break;
        default: break;
    }
    if (allowed(held)) return held;
    if (allowed(shown_)) return shown_;
    // The shown orientation was just forbidden: turn to the first allowed one.
    for (auto o : {ScreenOrientation::LandscapeLeft, ScreenOrientation::LandscapeRight, ScreenOrientation::Portrait,
                   ScreenOrientation::PortraitUpsideDown})
        if (allowed(o)) return o;
    // With all four flags off, the display stays as it is.
    return shown_;
}

void Screen::Tick() {
    const ScreenOrientation wanted = Wanted();
    if (wanted == shown_) {
        framesDiffering_ = 0;
        return;
    }
    // With kTurnFrames at 3, the third differing call in a row turns the display; one matching
    // call restarts the count.
    if (++framesDiffering_ >= kTurnFrames) {
        shown_ = wanted;
        framesDiffering_ = 0;
    }
}

}  // namespace engine
