#include "engine/Clock.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

Clock Clock::Fixed(double step) {
    // A step that is not a positive number never moves time on: every wait would hang.
    if (!(step > 0) || !std::isfinite(step))
        throw std::invalid_argument("a fixed frame step must be a positive number of seconds, not " + std::to_string(step));
    Clock c;
    c.fixed_ = true;
    c.step_ = step;
    return c;
}

Clock Clock::Real(RealSource source) {
    Clock c;
    c.fixed_ = false;
    c.source_ = source ? std::move(source) : [] { return std::chrono::steady_clock::now(); };
    return c;
}

void Clock::Advance() {
    ++frames_;
    if (fixed_) {
        // Multiplying instead of summing keeps time exact over long tests: frame 30 of a
        // 1/60 s clock is exactly 0.5 s.
        delta_ = step_;
        time_ = static_cast<double>(frames_) * step_;
        return;
    }
    const auto now = source_();
    if (frames_ == 1) {
        delta_ = 0;
    } else {
        delta_ = std::clamp(std::chrono::duration<double>(now - last_).count(), 0.0, maxDelta);
    }
    last_ = now;
    time_ += delta_;
}

}  // namespace engine
