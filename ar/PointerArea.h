#pragma once
// auto* area = ui::Fill(canvas, "DragArea")->Add<PointerArea>();
// area->onPointerDown.Add([cam] { cam->Drag_On(); });  area->onPointerUp.Add([cam] { cam->Drag_Off(); });
//
// A screen area that says when a finger goes down on it and when that finger comes up again
// (wherever it is by then), for the 3D scenes' drag areas.
#include "engine/ui/Listeners.h"
#include "engine/ui/UiControl.h"

class PointerArea : public engine::UiControl {
public:
    engine::Listeners<> onPointerDown, onPointerUp;
    bool IsHeld() const { return held_; }

    void OnPress(const engine::Touch& touch) override;

protected:
    void OnFrame() override;
    void OnDisabled() override;

private:
    bool held_ = false;
    int finger_ = 0;
};
