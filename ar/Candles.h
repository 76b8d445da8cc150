#pragma once
// eye->Add<InteractionCamera>();                       // on the scene's main camera
// auto* candle = wick->Add<Candle>(); candle->fire = flame; wick->tag = "Candle";
//
// Lighting and putting out candles by touching them: one finger on the screen casts a ray
// from the main camera each frame; a candle it hits toggles its flame, brightens or darkens
// the scene's fade images a step, and rests for 2.5 s.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"

class InteractionCamera : public engine::Component {
public:
    void checkTouch(engine::Vec3 pos);

protected:
    void OnFrame() override;
};

class Candle : public engine::Component {
public:
    static constexpr float kCooldown = 2.5f;
    engine::Handle<engine::Object> fire;

    void SetFire();
    engine::Routine Cooldown();
    bool IsReady() const { return isReady; }

private:
    bool isReady = true;
};
