/*
 * Applies the viewer's sliders to the model, sun and camera. Each handler reads its slider's
 * current value and writes an absolute result, so calling it twice changes nothing more. An empty
 * target handle is skipped, and a missing slider counts as 0.
 */
#include "ar/BasicSystem.h"

#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "shell/SceneSave.h"

namespace {
float ValueOf(const engine::Handle<engine::Slider>& slider) {
    const engine::Slider* s = slider.Get();
    return s != nullptr ? s->Value() : 0;
}
}  // namespace

void BasicSystem::RotateObj() {
    // A slider at 0.25 turns the model 90 degrees about the vertical axis.
    if (engine::Object* model = mapObj.Get()) model->localRotation = engine::Quat::AngleAxis(ValueOf(rotateObjSlider) * 360, {0, 1, 0});
}

void BasicSystem::MoveObj() {
    // Only x follows the slider: 0.5 gives 410. The fixed y and z replace whatever position the
    // model had.
    if (engine::Object* model = mapObj.Get()) model->localPosition = {ValueOf(moveObjSlider) * 100 + 360, 170, -100};
}

void BasicSystem::RotateLight() {
    if (engine::Object* sun = dayLight.Get()) sun->localRotation = engine::Quat::AngleAxis(ValueOf(dayLightSlider) * 360, {1, 0, 0});
}

void BasicSystem::Zoom() {
    // The projection clamps what it computes from this (UsableFieldOfView); the value is kept.
    if (engine::Camera* camera = cam.Get()) camera->fieldOfView = ValueOf(zoomSlider) * 90;
}

void BasicSystem::ButtonEnabledLight() {
    auto& render = GetRuntime().GetRenderSettings();
    engine::Text* caption = texButton.Get();
    // The flag is true while shadows are off. It starts false, so the first press turns them off,
    // and the caption names what the next press will do.
    if (enabledShadow) {
        enabledShadow = false;
        if (caption != nullptr) caption->text = "DESATIVAR SOMBRA REAL";
        render.shadows = engine::ShadowQuality::HardAndSoft;
    } else {
        enabledShadow = true;
        if (caption != nullptr) caption->text = "ATIVAR SOMBRA REAL";
        render.shadows = engine::ShadowQuality::Off;
    }
}

void CamFog::OnEnabled() { GetRuntime().GetRenderSettings().fog = false; }
void CamFog::OnDisabled() { GetRuntime().GetRenderSettings().fog = true; }

void CameraFocusController::OnStarted() {
    // Undoes the flag that ARScene sets when it is created.
    if (SceneSave* saved = SceneSave::Instance()) saved->AR = false;
}
