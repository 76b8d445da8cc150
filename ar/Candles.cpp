/*
 * Toggles a candle's flame when a single touch casts a ray that hits it. InteractionCamera hands
 * the touch position to checkTouch, which calls SetFire on the Candle it finds. SetFire then
 * ignores calls until its Cooldown routine sets isReady again.
 */
#include "ar/Candles.h"

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "motion/FadeinImage.h"

void InteractionCamera::OnFrame() {
    const auto& touches = GetRuntime().GetInput().Touches();
    if (touches.size() != 1) return;
    const engine::Vec2 p = touches.front().position;
    checkTouch({p.x, p.y, 0});
}

void InteractionCamera::checkTouch(engine::Vec3 pos) {
    auto& rt = GetRuntime();
    for (size_t i = 0; i < rt.GetInput().TouchCount(); ++i) {
        const engine::Camera* camera = engine::FindMainCamera(rt.GetScenes());
        if (camera == nullptr) return;
        const engine::Vec2 screen{static_cast<float>(rt.GetScreen().Width()), static_cast<float>(rt.GetScreen().Height())};
        const auto hit = rt.GetPhysics().RayCast(engine::ScreenPointToRay(*camera, {pos.x, pos.y}, screen));
        if (!hit || hit->object->tag != "Candle") continue;
        engine::Log::Info("HIT - CANDLE");
        if (Candle* candle = hit->object->Find<Candle>()) candle->SetFire();
    }
}

void Candle::SetFire() {
    if (!isReady) return;
    bool lit = false;
    if (engine::Object* flame = fire.Get()) {
        lit = !flame->IsActiveSelf();
        flame->SetActiveFlag(lit);
    }
    if (ImageFader* fader = ImageFader::instance.Get()) lit ? fader->RaiseBright() : fader->LowerBright();
    // Cleared at once because a resting finger casts its ray every frame; without this the flame
    // would flip on each of them instead of once per cooldown.
    isReady = false;
    StartRoutine(Cooldown());
}

engine::Routine Candle::Cooldown() {
    co_await engine::Seconds(kCooldown);
    isReady = true;
}
