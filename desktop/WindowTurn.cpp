/*
 * Maps the shown orientation to the held one and swaps the window's sides only when their shape
 * disagrees with it, so passing the result back in changes nothing more.
 */
#include "desktop/WindowTurn.h"

namespace desktop {

WindowTurn TurnWindow(WindowSize window, engine::ScreenOrientation shown) {
    using engine::DeviceOrientation;
    using engine::ScreenOrientation;
    WindowTurn turn;
    switch (shown) {
        case ScreenOrientation::LandscapeLeft: turn.held = DeviceOrientation::LandscapeLeft; break;
        case ScreenOrientation::LandscapeRight: turn.held = DeviceOrientation::LandscapeRight; break;
        case ScreenOrientation::PortraitUpsideDown: turn.held = DeviceOrientation::PortraitUpsideDown; break;
        default: turn.held = DeviceOrientation::Portrait; break;
    }
    const bool landscape = shown == ScreenOrientation::LandscapeLeft || shown == ScreenOrientation::LandscapeRight;
    turn.width = window.width;
    turn.height = window.height;
    // 540 x 960 with landscape shown: 540 > 960 is false, so the sides swap to 960 x 540. A square
    // suits both shapes and stays.
    if (window.width != window.height && (window.width > window.height) != landscape) {
        turn.changed = true;
        turn.width = window.height;
        turn.height = window.width;
    }
    return turn;
}

}  // namespace desktop
