#pragma once
// auto* area = slides->Add<TouchArea>();
// area->onEnter.Add([h = Handle<Swipe>(swipe)] { if (h) h->Began(); });
//
// A region that reports a touch's pointer events to listeners: down and up (the press and its
// release, wherever the finger lifts), enter and exit (the touch comes over the region or
// onto a child of it, and leaves it or lifts). It clicks nothing. Listeners read the touch
// from the input, where it still is in the frame it lifts.
#include "engine/ui/Listeners.h"
#include "engine/ui/UiControl.h"

namespace engine {

class TouchArea : public UiControl {
public:
    Listeners<> onDown, onUp, onEnter, onExit;

    void OnPress(const Touch&) override { onDown.Invoke(); }
    void OnRelease(const Touch&) override { onUp.Invoke(); }
    void OnPointerEnter(const Touch&) override { onEnter.Invoke(); }
    void OnPointerExit(const Touch&) override { onExit.Invoke(); }
};

}  // namespace engine
