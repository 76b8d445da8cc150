/*
 * Looks up the object's image at the start and again in SetImage, then derives the image's width
 * from the upper edge of the frame's rectangle. Without a frame or an image rectangle it logs a
 * warning and changes nothing.
 */
#include "motion/ResizeToFill.h"

#include <sstream>

#include "engine/Log.h"
#include "engine/Object.h"

void ResizeToFill::OnStarted() {
    for (engine::Object* p = GetObject().GetParent(); p != nullptr; p = p->GetParent())
        if (auto* scaler = p->Find<engine::UiScaler>()) {
            canvasScaler = scaler;
            break;
        }
    imageBackground = GetObject().Find<engine::Image>();
    Resize();
}

void ResizeToFill::SetImage() {
    imageBackground = GetObject().Find<engine::Image>();
    Resize();
    if (engine::UiRect* frame = transformParent.Get()) {
        const engine::UiBox r = frame->Rect();
        std::ostringstream line;
        line << "Frame " << r.width << " x " << r.height;
        engine::Log::Info(line.str());
    }
}

void ResizeToFill::Resize() {
    engine::UiRect* frame = transformParent.Get();
    engine::Image* image = imageBackground.Get();
    engine::UiRect* rect = image != nullptr ? engine::RectOf(image->GetObject()) : nullptr;
    if (frame == nullptr || rect == nullptr) {
        engine::Log::Warning("ResizeToFill on \"" + GetObject().GetName() + "\" needs a frame and an image with a rectangle");
        return;
    }
    // Only the width is set here. An upper edge at 150 gives 150 * 7 = 1050, and one at 300 gives
    // 300 * 3.5 = 1050.
    rect->SetSizeWithCurrentAnchors(engine::UiAxis::Horizontal, WidthFor(frame->Rect().YMax()));
}
