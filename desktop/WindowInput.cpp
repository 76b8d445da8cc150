/*
 * Mouse events only overwrite the latest position and a few flags; Flush compares these with what
 * each finger last sent and queues the resulting touches. Several moves between two flushes
 * therefore become one delta. Positions are converted on arrival, with the view set at that
 * moment.
 */
#include "desktop/WindowInput.h"

namespace desktop {

void WindowInput::SetView(const Letterbox& frameInWindow, engine::Vec2 screenPixels) {
    view_ = frameInWindow;
    screen_ = screenPixels;
}

// For a 540 x 960 view at 0, 0 and a 1080 x 1920 screen, (270, 240) gives u 0.5 and v 0.25, so
// (540, 1440). An empty view gives the origin instead of dividing by zero.
engine::Vec2 WindowInput::ToScreen(float windowX, float windowY) const {
    if (view_.width <= 0 || view_.height <= 0) return {};
    const float u = (windowX - static_cast<float>(view_.x)) / static_cast<float>(view_.width);
    const float v = (windowY - static_cast<float>(view_.y)) / static_cast<float>(view_.height);
    return {u * screen_.x, (1 - v) * screen_.y};
}

void WindowInput::MouseDown(float x, float y) {
    position_ = ToScreen(x, y);
    pressed_ = true;
    releasePending_ = false;
}

void WindowInput::MouseMove(float x, float y) {
    if (pressed_) position_ = ToScreen(x, y);
}

void WindowInput::MouseUp(float x, float y) {
    if (!pressed_) return;
    position_ = ToScreen(x, y);
    pressed_ = false;
    // Once a flush has begun the touch, clearing pressed_ is enough for the next one to end it.
    if (!fingers_[0].active) releasePending_ = true;
}

void WindowInput::Cancel() {
    pressed_ = releasePending_ = false;
    cancelled_ = true;
}

void WindowInput::FlushFinger(engine::Input& input, int id, Finger& f, bool wanted, engine::Vec2 at) {
    engine::Touch t;
    t.id = id;
    t.position = at;
    if (wanted && !f.active) {
        t.phase = engine::TouchPhase::Began;
        f.active = true;
    } else if (wanted) {
        t.delta = at - f.sent;
        t.phase = t.delta == engine::Vec2{} ? engine::TouchPhase::Stationary : engine::TouchPhase::Moved;
    } else if (f.active) {
        t.delta = at - f.sent;
        t.phase = cancelled_ ? engine::TouchPhase::Canceled : engine::TouchPhase::Ended;
        f.active = false;
    } else {
        return;
    }
    f.sent = at;
    input.Queue(t);
}

void WindowInput::Flush(engine::Input& input) {
    const bool first = pressed_ || releasePending_;
    releasePending_ = false;
    FlushFinger(input, 0, fingers_[0], first, position_);
    const engine::Vec2 centre{screen_.x / 2, screen_.y / 2};
    const engine::Vec2 opposite{2 * centre.x - position_.x, 2 * centre.y - position_.y};
    // On a 1080 x 1920 screen, (300, 500) mirrors to (780, 1420). When the second finger lifts it
    // stays at its last sent point, so its ending has no movement.
    FlushFinger(input, 1, fingers_[1], first && mirror_ && pressed_, fingers_[1].active && !(first && mirror_ && pressed_) ? fingers_[1].sent : opposite);
    cancelled_ = false;
}

}  // namespace desktop
