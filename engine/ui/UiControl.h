#pragma once
// class Knob : public UiControl { void OnClick(const Touch& t) override { ... } };
//
// The base of the controls that touches reach (buttons, toggles, sliders, fields, scroll
// views, touch areas). Hit testing offers a touch only to an interactable control under it;
// UiInput then calls these in the order of the touch: enter, press, drags, release, a click
// when it ends on the same control without having turned into a drag, and exit.
//
// Enter and exit follow the controls the touch is over: the one hit and the controls of its
// parents, so moving onto a child does not leave the parent. A touch exits when it moves off
// a control or lifts; in that frame the touch is still in the input's list, so the control
// can read where it left. Release goes to the control that was pressed, wherever it lifts.
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

class UiControl : public Component {
public:
    bool interactable = true;

    virtual void OnPointerEnter(const Touch& touch) {}
    virtual void OnPress(const Touch& touch) {}
    virtual void OnRelease(const Touch& touch) {}
    virtual void OnClick(const Touch& touch) {}
    virtual void OnPointerExit(const Touch& touch) {}
    // Drags arrive in units of the control's canvas; only controls that take drags get them.
    virtual bool TakesDrags() const { return false; }
    virtual void OnBeginDrag(const Touch& touch) {}
    virtual void OnDrag(const Touch& touch, Vec2 deltaUnits) {}
    virtual void OnEndDrag(const Touch& touch) {}
};

}  // namespace engine
