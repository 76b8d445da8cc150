/*
 * Animates object positions and scales: each starting call reads the object's present value and
 * appends a tween, and Advance writes the eased value between start and end into the object.
 * Stopping a tween only marks it, and Advance removes the marked ones after its loop. Completion
 * callbacks are gathered during the loop and run last.
 */
#include "engine/Tweens.h"

#include <algorithm>
#include "engine/Barrier.h"
#include "engine/Object.h"

namespace engine {

// A negative duration becomes 0, which finishes in the next Advance.
uint64_t Tweens::Add(Kind kind, Object& target, Vec3 from, Vec3 to, double duration, TweenOptions options) {
    Tween t{nextId_++, kind, Handle<Object>(&target), from, to, std::max(0.0, duration), 0, options.ease,
            std::move(options.onComplete)};
    active_.push_back(std::move(t));
    return active_.back().id;
}

uint64_t Tweens::MoveWorld(Object& target, Vec3 to, double duration, TweenOptions options) {
    return Add(Kind::MoveWorld, target, target.WorldPosition(), to, duration, std::move(options));
}
uint64_t Tweens::MoveLocal(Object& target, Vec3 to, double duration, TweenOptions options) {
    return Add(Kind::MoveLocal, target, target.localPosition, to, duration, std::move(options));
}
uint64_t Tweens::ScaleLocal(Object& target, Vec3 to, double duration, TweenOptions options) {
    return Add(Kind::ScaleLocal, target, target.localScale, to, duration, std::move(options));
}

// Marked tweens stay in the list, and in ActiveCount(), until the next Advance removes them.
void Tweens::StopAll(const Object& target) {
    for (auto& t : active_)
        if (t.target.Id() == target.Id()) t.stopped = true;
}

bool Tweens::IsTweening(const Object& target) const {
    return std::any_of(active_.begin(), active_.end(),
                       [&](const Tween& t) { return !t.stopped && t.target.Id() == target.Id(); });
}

void Tweens::Advance(double dt) {
    const size_t count = active_.size();
    std::vector<std::function<void()>> completed;
    for (size_t i = 0; i < count; ++i) {
        Tween& t = active_[i];
        if (t.stopped) continue;
        Object* target = t.target.Get();
        if (target == nullptr) { t.stopped = true; continue; }
        t.elapsed += dt;
        // With a duration of 0.5, an elapsed 0.25 gives 0.5 and an elapsed 0.6 is capped at 1. A
        // zero duration goes straight to 1, which avoids dividing by it.
        const float progress = t.duration <= 0 ? 1.0f : static_cast<float>(std::min(1.0, t.elapsed / t.duration));
        const bool done = progress >= 1.0f;
        // The last step uses exactly 1 so the object lands on the end value without rounding
        // error; Punch instead keeps what its own curve gives at 1.
        const float k = done && t.ease != Ease::Punch ? 1.0f : EaseValue(t.ease, progress);
        const Vec3 value = t.from + (t.to - t.from) * k;
        // When two tweens of one kind drive the same object, both write and the later in the list
        // wins.
        switch (t.kind) {
            case Kind::MoveWorld: target->SetWorldPosition(value); break;
            case Kind::MoveLocal: target->localPosition = value; break;
            case Kind::ScaleLocal: target->localScale = value; break;
        }
        if (done) {
            t.stopped = true;
            // Moved out because the tween is erased below. Once gathered, a callback runs even if
            // an earlier one calls StopAll on its object.
            if (t.onComplete) completed.push_back(std::move(t.onComplete));
        }
    }
    active_.erase(std::remove_if(active_.begin(), active_.end(), [](const Tween& t) { return t.stopped; }),
                  active_.end());
    // Callbacks run after the list is settled, so they may start or stop tweens freely.
    for (auto& callback : completed) Barrier([] { return "A tween's completion"; }, callback);
}

}  // namespace engine
