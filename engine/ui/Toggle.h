#pragma once
// toggle->onValueChanged.Add([](bool on) { ... });
// toggle->SetIsOnWithoutNotify(true);   // restoring saved state: listeners stay quiet
#include "engine/ui/Listeners.h"
#include "engine/ui/UiControl.h"

namespace engine {

class Toggle : public UiControl {
public:
    Listeners<bool> onValueChanged;

    bool IsOn() const { return on_; }
    // Notifies only when the value changes.
    void SetIsOn(bool on) {
        if (on == on_) return;
        on_ = on;
        onValueChanged.Invoke(on_);
    }
    void SetIsOnWithoutNotify(bool on) { on_ = on; }
    void OnClick(const Touch&) override { if (interactable) SetIsOn(!on_); }

private:
    bool on_ = false;
};

}  // namespace engine
