#pragma once
// auto& render = runtime.GetRenderSettings();
// render.fog = true; render.fogColor = Color::FromRgba32(0x8090A0FF); render.shadows = ShadowQuality::Hard;
//
// How the 3D world is drawn, switched by the 3D scenes: linear fog between two distances
// from the camera, the ambient light and the shadow quality. Data only.
#include "engine/ui/Color.h"

namespace engine {

enum class ShadowQuality { Off, Hard, HardAndSoft };

struct RenderSettings {
    bool fog = false;
    Color fogColor = Color::FromRgba32(0x808080FF);
    float fogStart = 0, fogEnd = 300;
    Color ambient = Color::FromRgba32(0x404650FF);
    ShadowQuality shadows = ShadowQuality::HardAndSoft;
    // A sky clear draws this gradient, top to horizon.
    Color skyTop = Color::FromRgba32(0x050B16FF), skyHorizon = Color::FromRgba32(0x1C3556FF);
};

}  // namespace engine
