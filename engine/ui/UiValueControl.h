#pragma once
// control->onValueChanged.Add([](float v) { ... });  control->SetValueWithoutNotify(0.5f);
//
// A control that holds a value from 0 to 1 (scroll bars and sliders) and tells its listeners
// when the value changes.
#include <algorithm>

#include "engine/ui/Listeners.h"
#include "engine/ui/UiControl.h"

namespace engine {

class UiValueControl : public UiControl {
public:
    Listeners<float> onValueChanged;

    float Value() const { return value_; }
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
