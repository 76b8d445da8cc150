#pragma once
// touchArea->Add<TouchAreaRescale>();   // stretched to the screen's pixels when it first runs
#include "engine/Component.h"

class TouchAreaRescale : public engine::Component {
protected:
    void OnStarted() override;
};
