#pragma once
// runtime.input().Queue({.id = 0, .position = {100, 200}, .phase = TouchPhase::Began});
// for (const Touch& t : runtime.input().Touches()) ...   // as of this frame
//
// Touches and the back key, fed by the desktop shell, a test or the automation script.
// Queued input becomes this frame's input in frame step 3.
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    Vec2 position;       // pixels, origin at the bottom left
    Vec2 delta;          // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

class Input {
public:
    void Queue(const Touch& touch) { queued_.push_back(touch); }
    void QueueBack() { backQueued_ = true; }

    const std::vector<Touch>& Touches() const { return touches_; }
    size_t TouchCount() const { return touches_.size(); }
    bool BackPressed() const { return backPressed_; }

    void ReadQueued() {  // frame step 3
        touches_.swap(queued_);
        queued_.clear();
        backPressed_ = backQueued_;
        backQueued_ = false;
    }

private:
    std::vector<Touch> touches_, queued_;
    bool backPressed_ = false, backQueued_ = false;
};

}  // namespace engine
