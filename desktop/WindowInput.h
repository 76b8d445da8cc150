#pragma once
// desktop::WindowInput input;
// input.SetView(letterbox, {1080, 1920});       // where the frame sits in the window
// input.MouseDown(270, 480); input.Flush(runtime.GetInput());   // a touch began at the centre
//
// Turns the window's mouse into touches of the screen: the mouse is the first touch (id 0);
// while the mirror key is held during a drag, a second touch (id 1) moves opposite it around
// the screen's centre, so two fingers pinch and turn. Each frame queues at most one touch per
// finger: Began, then Moved (with the movement since the last frame) or Stationary, then
// Ended. A click that starts and ends between two frames still begins in one frame and ends
// in the next. Window points have y downwards; screen pixels have y upwards.
#include "desktop/Renderer.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace desktop {

class WindowInput {
public:
    void SetView(const Letterbox& frameInWindow, engine::Vec2 screenPixels);
    engine::Vec2 ToScreen(float windowX, float windowY) const;

    void MouseDown(float windowX, float windowY);
    void MouseMove(float windowX, float windowY);
    void MouseUp(float windowX, float windowY);
    void SetMirror(bool held) { mirror_ = held; }
    // The window lost the mouse (focus gone, closed): touches end as cancelled.
    void Cancel();

    void Flush(engine::Input& input);
    bool IsPressed() const { return pressed_; }

private:
    struct Finger {
        bool active = false;
        engine::Vec2 sent;
    };
    void FlushFinger(engine::Input& input, int id, Finger& finger, bool wanted, engine::Vec2 at);

    Letterbox view_;
    engine::Vec2 screen_{1080, 1920};
    engine::Vec2 position_;
    bool pressed_ = false;
    bool releasePending_ = false;   // released before the press reached a frame
    bool cancelled_ = false;
    bool mirror_ = false;
    Finger fingers_[2];
};

}  // namespace desktop
