#pragma once
// Clock clock = Clock::Fixed(1.0 / 60);  // tests: every frame advances exactly one step
// clock.Advance(); clock.Time();         // the runtime advances it once per frame
//
// The one frame clock that every wait, tween and timer reads. The app runs it on real time
// (frame time measured, clamped so that a stall does not fling tweens); tests use a fixed step.
#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class Clock {
public:
    using RealSource = std::function<std::chrono::steady_clock::time_point()>;

    // Throws std::invalid_argument for a step that is not a positive, finite number.
    static Clock Fixed(double step = 1.0 / 60.0);
    static Clock Real(RealSource source = {});

    void Advance();

    double Time() const { return time_; }          // seconds since the first frame
    double DeltaTime() const { return delta_; }    // seconds of this frame
    int64_t FrameCount() const { return frames_; }  // frames advanced so far
    bool IsFixed() const { return fixed_; }
    double Step() const { return step_; }
    double maxDelta = 0.1;  // real time only

private:
    Clock() = default;
    bool fixed_ = true;
    double step_ = 1.0 / 60.0;
    double time_ = 0, delta_ = 0;
    int64_t frames_ = 0;
    RealSource source_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace engine
