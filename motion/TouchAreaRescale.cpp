#include "motion/TouchAreaRescale.h"

#include "engine/Object.h"
#include "engine/Runtime.h"

void TouchAreaRescale::OnStarted() {
    const engine::Screen& screen = runtime().screen();
    object().localScale = {static_cast<float>(screen.Width()), static_cast<float>(screen.Height()),
                           object().localScale.z};
}
