#pragma once
// auto* fit = picture->Add<AspectFitter>(); fit->mode = AspectMode::WidthControlsHeight;
// fit->aspectRatio = float(tex.width) / float(tex.height); fit->Apply();
//
// Keeps a rectangle at a width-to-height ratio. It applies after each frame's updates and in
// every layout rebuild.
#include "engine/Component.h"

namespace engine {

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

class AspectFitter : public Component {
public:
    AspectMode mode = AspectMode::None;
    float aspectRatio = 1;   // width / height

    void Apply();

protected:
    void OnAfterFrame() override { Apply(); }
};

}  // namespace engine
