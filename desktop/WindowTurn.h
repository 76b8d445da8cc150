#pragma once
// auto turn = desktop::TurnWindow({540, 960}, screen.ShownOrientation());
// if (turn.changed) SDL_SetWindowSize(window, turn.width, turn.height);
// screen.physical = turn.held;
//
// The window is the phone: when the display shown by the runtime turns between portrait and
// landscape, the window's width and height swap (keeping any size the user gave it), and the
// device reports being held the way the display shows.
#include "engine/Screen.h"

namespace desktop {

struct WindowSize {
    int width = 0, height = 0;
};

struct WindowTurn {
    bool changed = false;
    int width = 0, height = 0;
    engine::DeviceOrientation held = engine::DeviceOrientation::Portrait;
};

WindowTurn TurnWindow(WindowSize window, engine::ScreenOrientation shown);

}  // namespace desktop
