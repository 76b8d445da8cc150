#pragma once
// scene.CreateRoot("Input")->Add<UiInput>();   // one per scene: touches become clicks and drags
//
// Turns this frame's touches into control events: a touch that begins on a control presses
// it; one that moves further than dragThreshold pixels becomes a drag of the nearest control
// that takes drags (the control itself or a scroll view around it) and clicks nothing; one
// that ends releases the control it pressed and clicks it when it ends on it, with its tap
// count. Each touch also enters and exits the controls it is over (see UiControl.h).
#include <map>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class UiControl;

class UiInput : public Component {
public:
    float dragThreshold = 10;

protected:
    void OnFrame() override;
    void OnDisabled() override { presses_.clear(); }

private:
    struct Press {
        Handle<UiControl> pressed, dragged;
        Vec2 start;
        bool dragging = false;
        std::vector<Handle<UiControl>> over;  // outermost first
    };
    // Moves the touch's set of controls it is over to those under `over`, with exits
    // (innermost first) and enters (outermost first).
    static void Hover(Press& press, std::vector<Handle<UiControl>> over, const Touch& touch);
    std::map<int, Press> presses_;
};

}  // namespace engine
