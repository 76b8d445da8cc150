/*
 * Keeps an unlit, shadowless plane lined up with the AR camera. The plane starts disabled and is
 * enabled once the kit has a non-empty picture. After each frame the texture is replaced if the
 * pixel buffer changed, while position, rotation and scale are recomputed regardless.
 */
#include "ar/CameraBackdrop.h"

#include <cmath>
#include <numbers>

#include "ar/ImageTracking.h"
#include "engine/Camera.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/WorldRenderer.h"

void CameraBackdrop::OnCreated() {
    auto* renderer = GetObject().Find<engine::WorldRenderer>();
    if (renderer == nullptr) renderer = GetObject().Add<engine::WorldRenderer>();
    renderer->mesh = engine::Mesh::Plane();
    renderer->castShadows = renderer->receiveShadows = false;
    renderer->lit = false;
    renderer->SetEnabled(false);
}

void CameraBackdrop::OnAfterFrame() {
    const ImageTracking* kit = ImageTracking::instance.Get();
    engine::Camera* eye = camera.Get();
    auto* renderer = GetObject().Find<engine::WorldRenderer>();
    if (kit == nullptr || eye == nullptr || renderer == nullptr) return;
    // Comes before the picture check, so a tracker without pictures still sets the field of view.
    if (const Tracker* tracker = kit->GetTracker()) eye->fieldOfView = tracker->FieldOfView();
    const engine::Texture& picture = kit->CameraPicture();
    if (picture.IsEmpty()) return;
    if (picture.pixels != shown_) {
        shown_ = picture.pixels;
        renderer->material->SetTexture("_MainTex", picture);
        renderer->SetEnabled(true);
    }
    // Facing the camera with the picture's top up, filling the view's height at `distance`.
    engine::Object& self = GetObject();
    engine::Object& eyeObject = eye->GetObject();
    const engine::Quat look = eyeObject.WorldRotation();
    // Multiplying by pi / 360 gives half the angle in radians: 60 degrees at distance 50 gives 2 *
    // 50 * tan(30°), about 57.7.
    const float height = 2 * distance * std::tan(engine::UsableFieldOfView(eye->fieldOfView) * std::numbers::pi_v<float> / 360);
    self.localPosition = eyeObject.WorldPosition() + look * engine::Vec3{0, 0, distance};
    self.localRotation = look * engine::Quat::AngleAxis(-90, {1, 0, 0});
    self.localScale = {height * picture.width / picture.height, 1, height};
}
