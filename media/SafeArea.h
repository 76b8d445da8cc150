#pragma once
// panel->Add<SafeArea>();   // the router shows this panel again when an in-place video stops
//
// Marks the panel that keeps the menu inside the screen's safe area. The simulated screen
// has no cut-outs, so the panel keeps the rectangle its author gave it; the media router
// finds it (inactive or not) on its own object or among its children.
#include "engine/Component.h"

class SafeArea : public engine::Component {};
