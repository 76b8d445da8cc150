/*
 * Writes the screen's pixel size into the local x and y scale at start, keeping z.
 */
#include "motion/TouchAreaRescale.h"

#include "engine/Object.h"
#include "engine/Runtime.h"

void TouchAreaRescale::OnStarted() {
    const engine::Screen& screen = GetRuntime().GetScreen();
    GetObject().localScale = {static_cast<float>(screen.Width()), static_cast<float>(screen.Height()),
                           GetObject().localScale.z};
}
