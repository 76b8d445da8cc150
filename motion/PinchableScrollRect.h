#pragma once
// auto* zoom = frame->Add<PinchableScrollRect>(); zoom->selectedObject = picture;
// zoom->minScale = 1; zoom->maxScale = 2;   // a double tap toggles between them
//
// There is no pinch: a short tap is told apart from a double tap after a short wait, and a
// double tap toggles the zoom once.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class PinchableScrollRect : public engine::Component {
public:
    static constexpr float kTapSeconds = 0.2f;       // a longer touch is no tap
    static constexpr float kTapWaitSeconds = 0.3f;   // time for a second tap to come

    engine::Handle<engine::Object> selectedObject;
    float minScale = 1;
    float maxScale = 2;
    float speedScale = 0;

    void ChangeLocalScale();
    void SpeedScaleFactor(bool plus) { speedScale += plus ? 10.0f : -10.0f; }
    bool IsMaxScale() const { return isMaxScale; }

protected:
    void OnFrame() override;

private:
    engine::Routine TapRoutine(uint64_t serial);

    float touchDuration = 0;
    engine::Touch touch;
    bool isMaxScale = false;
    uint64_t nextSerial_ = 0;
    std::vector<std::pair<uint64_t, engine::RoutineId>> tapRoutines_;
};
