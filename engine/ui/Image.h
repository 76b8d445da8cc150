#pragma once
// auto* img = icon->Add<Image>(); img->sprite = {"icons/blog.png"}; img->SetFill(0.25f);
#include <algorithm>

#include "engine/Resources.h"
#include "engine/ui/UiGraphic.h"

namespace engine {

class Image : public UiGraphic {
public:
    Sprite sprite;
    bool filled = false;   // drawn only up to the fill fraction (progress bars)

    float Fill() const { return fill_; }
    void SetFill(float fraction) { fill_ = std::clamp(fraction, 0.0f, 1.0f); }

private:
    float fill_ = 1;
};

}  // namespace engine
