#pragma once
// class Knob : public UiControl { void OnClick(const Touch& t) override { ... } };
//
// The base of the controls that touches reach (buttons, toggles, sliders, fields, scroll
// views). Hit testing offers a touch only to an interactable control under it; UiInput then
// calls these in the order of the touch: press, drags, and a click when it ends on the same
// control without having turned into a drag.
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

class UiControl : public Component {
public:
    bool interactable = true;

    virtual void OnPress(const Touch& touch) {}
    virtual void OnClick(const Touch& touch) {}
    // Drags arrive in units of the control's canvas; only controls that take drags get them.
    virtual bool TakesDrags() const { return false; }
    virtual void OnBeginDrag(const Touch& touch) {}
    virtual void OnDrag(const Touch& touch, Vec2 deltaUnits) {}
    virtual void OnEndDrag(const Touch& touch) {}
};

}  // namespace engine
