#pragma once
// auto* scaler = canvasObject->Add<UiScaler>();
// scaler->mode = UiScaleMode::ScaleWithScreen; scaler->referenceResolution = {1080, 1920};
//
// How a canvas maps its units to screen pixels: a constant factor, or a factor that makes a
// reference resolution fill the screen, matching its width (0), height (1) or a blend.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class UiScaleMode { ConstantPixelSize, ScaleWithScreen };

class UiScaler : public Component {
public:
    UiScaleMode mode = UiScaleMode::ConstantPixelSize;
    float scaleFactor = 1;                      // ConstantPixelSize
    Vec2 referenceResolution{1080, 1920};       // ScaleWithScreen
    float matchWidthOrHeight = 0;               // 0 width, 1 height

    // Pixels per unit on a screen of this size.
    float FactorFor(Vec2 screenPixels) const;
};

}  // namespace engine
