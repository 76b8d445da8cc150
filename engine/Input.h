#pragma once
// runtime.GetInput().Queue({.id = 0, .position = {100, 200}, .phase = TouchPhase::Began});
// for (const Touch& t : runtime.GetInput().Touches()) ...   // as of this frame
//
// Touches and the back key, fed by the desktop shell, a test or the automation script.
// Queued input becomes this frame's input in frame step 3. A touch queued without a tap count
// is counted as the platform counts taps: one that begins soon after and near the end of the
// previous tap continues its series.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    Vec2 position;       // pixels, origin at the bottom left
    Vec2 delta;          // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 0;    // 0 when queued: counted by the input; after reading, 1 or more
};

class Input {
public:
    void Queue(const Touch& touch) { queued_.push_back(touch); }
    void QueueBack() { backQueued_ = true; }

    const std::vector<Touch>& Touches() const { return touches_; }
    size_t TouchCount() const { return touches_.size(); }
    bool BackPressed() const { return backPressed_; }

    // A tap continues the series within this time (frame clock) and distance of the last end.
    static constexpr double kMultiTapSeconds = 0.3;
    static constexpr float kMultiTapPixels = 40;

    void ReadQueued(double now = 0) {  // frame step 3, at the frame clock's time
        touches_.swap(queued_);
        queued_.clear();
        for (Touch& t : touches_) CountTap(t, now);
        backPressed_ = backQueued_;
        backQueued_ = false;
    }

private:
    struct LiveTouch { int id; int tapCount; };

    void CountTap(Touch& t, double now) {
        auto live = std::find_if(live_.begin(), live_.end(), [&](const LiveTouch& l) { return l.id == t.id; });
        if (t.tapCount <= 0) {
            if (t.phase == TouchPhase::Began || live == live_.end()) {
                const float dx = t.position.x - lastTapPosition_.x, dy = t.position.y - lastTapPosition_.y;
                const bool continues = lastTapCount_ > 0 && now - lastTapEnd_ <= kMultiTapSeconds + 1e-9 &&
                                       std::sqrt(dx * dx + dy * dy) <= kMultiTapPixels;
                t.tapCount = continues ? lastTapCount_ + 1 : 1;
            } else {
                t.tapCount = live->tapCount;
            }
        }
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            if (live != live_.end()) live_.erase(live);
            if (t.phase == TouchPhase::Ended) {
                lastTapCount_ = t.tapCount;
                lastTapEnd_ = now;
                lastTapPosition_ = t.position;
            }
        } else if (live != live_.end()) {
            live->tapCount = t.tapCount;
        } else {
            live_.push_back({t.id, t.tapCount});
        }
    }

    std::vector<Touch> touches_, queued_;
    bool backPressed_ = false, backQueued_ = false;
    std::vector<LiveTouch> live_;  // touches that have begun and not yet ended
    int lastTapCount_ = 0;
    double lastTapEnd_ = 0;
    Vec2 lastTapPosition_;
};

}  // namespace engine
