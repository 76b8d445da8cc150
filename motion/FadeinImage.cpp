/*
 * Fades sprites towards white by one shared level, which ImageFader steps and passes to each
 * image.
 */
#include "motion/FadeinImage.h"

#include <algorithm>

#include "engine/Object.h"

void FadeinImage::OnCreated() {
    rend = GetObject().Find<engine::WorldSprite>();
    if (rend) startColor = rend->color;
}

void FadeinImage::UpdateFade(float percent) {
    engine::WorldSprite* sprite = rend.Get();
    if (sprite == nullptr) return;
    const float t = std::clamp(percent, 0.0f, 1.0f);
    // A channel starting at 0.2 is 0.2 + 0.8 * 0.5 = 0.6 at half way, and 1 at t = 1.
    auto mix = [t](float from) { return from + (1 - from) * t; };
    sprite->color = {mix(startColor.r), mix(startColor.g), mix(startColor.b), mix(startColor.a)};
}

void ImageFader::Step(float by) {
    currentColor = std::clamp(currentColor + by, 0.0f, 1.0f);
    for (const auto& image : images)
        if (FadeinImage* fade = image.Get()) fade->UpdateFade(currentColor);
}
