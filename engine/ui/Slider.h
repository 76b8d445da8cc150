#pragma once
// slider->onValueChanged.Add([](float v) { ... });  slider->SetValue(0.5f);
#include <algorithm>

#include "engine/Object.h"
#include "engine/ui/UiValueControl.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Slider : public UiValueControl {
public:

    // A press or a drag sets the value from where the finger is along the slider's width.
    bool TakesDrags() const override { return true; }
    void OnPress(const Touch& t) override { FollowFinger(t); }
    void OnDrag(const Touch& t, Vec2) override { FollowFinger(t); }

private:
    void FollowFinger(const Touch& t) {
        const UiRect* rect = RectOf(GetObject());
        if (!interactable || rect == nullptr) return;
        const UiBox box = rect->WorldRect();
        if (box.width > 0) SetValue((t.position.x - box.x) / box.width);
    }
};

}  // namespace engine
