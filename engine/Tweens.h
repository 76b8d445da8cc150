#pragma once
// tweens.MoveWorld(*panel, target, 0.5, {.ease = Ease::CubicOut, .onComplete = [h] { ... }});
// tweens.StopAll(*panel);   // stops without completing: no callback runs
//
// The modern tween library: world-position moves and local-scale tweens on the frame clock.
// The start value is read when the tween is made. Tweens advance in frame step 8; a tween
// made during that step first moves in the next frame. A tween whose object is gone ends
// silently. Completion callbacks run at most once; capture handles, not raw pointers.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Ease.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class Object;

struct TweenOptions {
    Ease ease = Ease::QuadOut;            // the library's default
    std::function<void()> onComplete;
};

class Tweens {
public:
    uint64_t MoveWorld(Object& target, Vec3 to, double duration, TweenOptions options = {});
    uint64_t MoveLocal(Object& target, Vec3 to, double duration, TweenOptions options = {});
    uint64_t ScaleLocal(Object& target, Vec3 to, double duration, TweenOptions options = {});

    // Stops every tween of the object, without completing them.
    void StopAll(const Object& target);
    bool IsTweening(const Object& target) const;
    size_t ActiveCount() const { return active_.size(); }

    void Advance(double deltaTime);  // frame step 8

private:
    enum class Kind : uint8_t { MoveWorld, MoveLocal, ScaleLocal };
    struct Tween {
        uint64_t id;
        Kind kind;
        Handle<Object> target;
        Vec3 from, to;
        double duration, elapsed = 0;
        Ease ease;
        std::function<void()> onComplete;
        bool stopped = false;
    };
    uint64_t Add(Kind kind, Object& target, Vec3 from, Vec3 to, double duration, TweenOptions options);

    uint64_t nextId_ = 1;
    std::vector<Tween> active_;
};

}  // namespace engine
