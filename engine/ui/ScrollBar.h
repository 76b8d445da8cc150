#pragma once
// bar->size = 0.25f;   // a quarter of the content is visible
#include <algorithm>

#include "engine/ui/Listeners.h"
#include "engine/ui/UiControl.h"

namespace engine {

class ScrollBar : public UiControl {
public:
    float size = 1;   // the visible fraction of the content, 0..1
    Listeners<float> onValueChanged;

    float Value() const { return value_; }   // 0..1
    void SetValue(float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        if (v == value_) return;
        value_ = v;
        onValueChanged.Invoke(value_);
    }
    void SetValueWithoutNotify(float v) { value_ = std::clamp(v, 0.0f, 1.0f); }

private:
    float value_ = 0;
};

}  // namespace engine
