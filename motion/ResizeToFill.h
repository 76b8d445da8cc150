#pragma once
// auto* fill = picture->Add<ResizeToFill>(); fill->transformParent = slideshowRect;
//
// Sizes a slideshow picture's width from the height of its frame.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScaler.h"

class ResizeToFill : public engine::Component {
public:
    engine::Handle<engine::UiRect> transformParent;  // the frame

    // Resizes again and logs the frame's size.
    void SetImage();
    // The width for a frame whose upper edge is at h: a frame taller than about 400 units
    // gets the smaller factor.
    static float WidthFor(float h) { return h > 200 ? h * 3.5f : h * 7; }

protected:
    void OnStarted() override;

private:
    void Resize();

    engine::Handle<engine::Image> imageBackground;
    engine::Handle<engine::UiScaler> canvasScaler;
};
