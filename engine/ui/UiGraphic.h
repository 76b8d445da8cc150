#pragma once
// image->catchesTouches = true;   // a cover that keeps touches from what lies below
//
// The base of what draws in a canvas (images, raw images, texts). A graphic takes part in hit
// testing only when it catches touches: it then hides the controls under it.
#include "engine/Component.h"
#include "engine/ui/Color.h"

namespace engine {

class UiGraphic : public Component {
public:
    Color color;
    bool catchesTouches = false;
};

}  // namespace engine
