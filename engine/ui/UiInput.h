#pragma once
// scene.CreateRoot("Input")->Add<UiInput>();   // one per scene: touches become clicks and drags
//
// Turns this frame's touches into control events: a touch that begins on a control presses
// it; one that moves further than dragThreshold pixels becomes a drag of the nearest control
// that takes drags (the control itself or a scroll view around it) and clicks nothing; one
// that ends on the control it pressed clicks it, with its tap count.
#include <map>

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
    };
    std::map<int, Press> presses_;
};

}  // namespace engine
