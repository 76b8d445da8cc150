#pragma once
// button->onClick.Add([h = Handle<Menu>(menu)] { if (h) h->Open(); });
#include "engine/ui/Listeners.h"
#include "engine/ui/UiControl.h"

namespace engine {

class Button : public UiControl {
public:
    Listeners<> onClick;
    // The tap count of the last click (2 for the second tap of a double tap).
    int lastTapCount = 0;

    // What a tap does; also callable from code.
    void Click() { if (interactable && IsActiveAndEnabled()) onClick.Invoke(); }
    void OnClick(const Touch& touch) override { lastTapCount = touch.tapCount; Click(); }
};

}  // namespace engine
