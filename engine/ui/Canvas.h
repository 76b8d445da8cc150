#pragma once
// Object* root = scene.CreateRoot("Canvas");
// root->Add<Canvas>(); root->Add<UiRect>(); root->Add<UiScaler>()->mode = UiScaleMode::ScaleWithScreen;
//
// A screen-overlay canvas: the root of a UI tree. Its rectangle covers the screen, measured
// in units that the scaler (if any) maps to pixels. World positions under it are pixels with
// the origin at the screen's lower left, as touches are. Higher sortOrder draws on top.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Canvas : public Component {
public:
    int sortOrder = 0;

    float ScaleFactor() const;
    Vec2 ScreenPixels() const;
    Vec2 SizeInUnits() const;
    // Puts the canvas object at the screen's centre with the current scale.
    void Refresh();
};

}  // namespace engine
