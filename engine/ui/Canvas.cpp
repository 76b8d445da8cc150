/*
 * Works out how many pixels one canvas unit covers, from the scaler on the canvas object or 1
 * without one, and places and scales that object so that units below it come out as pixels.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/ui/UiScaler.h"

namespace engine {

float UiScaler::FactorFor(Vec2 screen) const {
    if (mode == UiScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // The divisions and logarithms need positive sizes, so anything else falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // A blend in log space, so that matching half way treats shrinking and growing alike.
    const float w = std::log2(screen.x / referenceResolution.x);
    const float h = std::log2(screen.y / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // A screen twice as wide as the reference and equally high has w = 1 and h = 0: matching 0
    // gives 2, matching 1 gives 1, and 0.5 gives about 1.41.
    return std::exp2(w + (h - w) * m);
}

Vec2 Canvas::ScreenPixels() const {
    Screen& screen = GetRuntime().GetScreen();
    return {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}

float Canvas::ScaleFactor() const {
    const UiScaler* scaler = GetObject().Find<UiScaler>();
    return scaler != nullptr ? scaler->FactorFor(ScreenPixels()) : 1.0f;
}

Vec2 Canvas::SizeInUnits() const {
    const Vec2 px = ScreenPixels();
    const float f = ScaleFactor();
    return {px.x / f, px.y / f};
}

void Canvas::Refresh() {
    const Vec2 px = ScreenPixels();
    const float f = ScaleFactor();
    Object& o = GetObject();
    o.localPosition = {px.x / 2, px.y / 2, o.localPosition.z};
    o.localScale = {f, f, 1};
}

}  // namespace engine
