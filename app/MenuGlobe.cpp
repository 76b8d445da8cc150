#include "app/MenuGlobe.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/Camera.h"
#include "engine/DirectionalLight.h"
#include "engine/ImageDecoder.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Runtime.h"
#include "engine/WorldRenderer.h"
#include "engine/ui/Text.h"

namespace {

// Debian's xplanet-images ships a 2048 x 1024 map of the Earth; it is read where the package
// put it, never copied into the app.
constexpr const char* kEarthMap = "/usr/share/xplanet/images/earth.jpg";

// Without the map, an ocean with the lines of latitude and longitude every 15 degrees.
engine::Texture PaintGlobe() {
    const int w = 512, h = 256;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool line = (x % (w / 24)) == 0 || (y % (h / 12)) == 0;
            const float depth = 0.6f + 0.4f * std::sin(static_cast<float>(y) / h * 3.14159f);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = line ? 0xC9 : static_cast<uint8_t>(20 * depth);
            p[1] = line ? 0xA3 : static_cast<uint8_t>(70 * depth);
            p[2] = line ? 0x5B : static_cast<uint8_t>(130 * depth);
            p[3] = 255;
        }
    }
    return engine::Texture::FromRgba(w, h, std::move(rgba));
}

// Decoded once per process: the scene is built again on every load, and in every test.
const engine::Texture& EarthPicture() {
    static const engine::Texture picture = [] {
        const char* configured = std::getenv("VELUNOR_EARTH_MAP");
        const std::string path = configured && *configured ? configured : kEarthMap;
        std::ifstream in(path, std::ios::binary);
        std::string error = "absent";
        if (in) {
            std::ostringstream bytes;
            bytes << in.rdbuf();
            auto decoded = engine::DecodeImage(bytes.str());
            if (decoded) return std::move(*decoded);
            error = decoded.Error();
        }
        engine::Log::Warning("No map of the Earth at " + path + " (" + error + "; install xplanet-images); the globe shows a painted one");
        return PaintGlobe();
    }();
    return picture;
}

}  // namespace

void AddGlobe(engine::Scene& scene, engine::Object* globeArea) {
    // The hint sits under the globe, not across it.
    if (engine::Object* hint = globeArea->FindPath("Hint"))
        if (auto* text = hint->Find<engine::Text>()) text->alignment = engine::TextAlign::LowerCenter;

    engine::Object* eye = scene.CreateRoot("MainCamera");
    eye->localPosition = {0, -0.12f, -3.7f};
    auto* camera = eye->Add<engine::Camera>();
    camera->fieldOfView = 55;
    camera->clear = engine::CameraClear::Sky;

    engine::Object* sun = scene.CreateRoot("Sun");
    sun->localRotation = engine::Quat::FromEuler({25, 35, 0});
    sun->Add<engine::DirectionalLight>()->intensity = 1.15f;

    engine::Object* earth = scene.CreateRoot("Earth");
    earth->localRotation = engine::Quat::FromEuler({-20, 0, 0});
    auto* renderer = earth->Add<engine::WorldRenderer>();
    static const auto sphere = engine::Mesh::Sphere(48, 96);
    renderer->mesh = sphere;
    renderer->material->SetTexture("_MainTex", EarthPicture());
    renderer->castShadows = false;
}
