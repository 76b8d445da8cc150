#pragma once
// globe->Add<Rotate>();   // turns 100 degrees per second about the vertical axis
#include "engine/Component.h"
#include "engine/Math.h"

class Rotate : public engine::Component {
public:
    static constexpr float kDegreesPerSecond = 100;

protected:
    void OnStarted() override;
    void OnFrame() override;

private:
    engine::Vec3 angle;  // world Euler angles, degrees
};
