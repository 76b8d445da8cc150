#pragma once
// bar->size = 0.25f;   // a quarter of the content is visible
#include "engine/ui/UiValueControl.h"

namespace engine {

class ScrollBar : public UiValueControl {
public:
    float size = 1;   // the visible fraction of the content, 0..1
};

}  // namespace engine
