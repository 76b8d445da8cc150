/*
 * Plays one named state at a time on an object. Play finds the state, keeps the entry value it is
 * about to change and applies progress 0; OnFrame then adds the frame time and applies the
 * fraction reached, until Finish applies 1 and calls the end function. current_ is the playing
 * state's index in states_, or -1 when nothing plays. Playing another state drops the current one
 * without its end call.
 */
#include "engine/ui/AnimationController.h"

#include <algorithm>

#include "engine/Barrier.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiRect.h"

namespace engine {

AnimationState AnimationState::Fade(std::string name, double length, float from, float to) {
    return {std::move(name), length, [from, to](Object& o, float p) {
                CanvasGroup* g = o.Find<CanvasGroup>();
                if (g == nullptr) g = o.Add<CanvasGroup>();
                // With from 1 and to 0, half way gives 1 + (0 - 1) * 0.5 = 0.5.
                g->alpha = from + (to - from) * p;
            }, {}, AnimatedProperty::Opacity};
}

AnimationState AnimationState::Move(std::string name, double length, Vec3 from, Vec3 to) {
    return {std::move(name), length, [from, to](Object& o, float p) {
                const Vec3 at = Vec3::Lerp(from, to, p);
                if (UiRect* r = RectOf(o)) r->SetLocalPosition(at);
                else o.localPosition = at;
            }, {}, AnimatedProperty::Position};
}

AnimationState AnimationState::Callback(std::string name, double length, std::function<void(Object&)> call) {
    return {std::move(name), length, {}, std::move(call)};
}

void AnimationController::AddState(AnimationState state) { states_.push_back(std::move(state)); }

bool AnimationController::HasState(std::string_view name) const {
    return std::any_of(states_.begin(), states_.end(), [&](const AnimationState& s) { return s.name == name; });
}

std::string AnimationController::CurrentState() const { return current_ >= 0 ? states_[current_].name : std::string(); }

bool AnimationController::Play(std::string_view name) {
    // The first state of that name wins, so a second one added under the same name is not played.
    auto it = std::find_if(states_.begin(), states_.end(), [&](const AnimationState& s) { return s.name == name; });
    if (it == states_.end()) {
        Log::Warning("The animation controller of \"" + GetObject().GetName() + "\" has no state \"" + std::string(name) + "\"");
        return false;
    }
    // Must come before the apply below, which overwrites the value to keep.
    KeepEntry(it->animates);
    current_ = static_cast<int>(it - states_.begin());
    time_ = 0;
    Barrier([&] { return "The animation state \"" + it->name + "\""; }, [&] { if (it->apply) it->apply(GetObject(), 0); });
    if (it->length <= 0) Finish();
    return true;
}

void AnimationController::KeepEntry(AnimatedProperty property) {
    Object& o = GetObject();
    if (property == AnimatedProperty::Opacity && !entryOpacity_) {
        const CanvasGroup* g = o.Find<CanvasGroup>();
        // Without a group there is no opacity to read, so 1 is kept as the entry; Fade may add the
        // group afterwards.
        entryOpacity_ = g != nullptr ? g->alpha : 1.0f;
    } else if (property == AnimatedProperty::Position && !entryPosition_) {
        UiRect* r = RectOf(o);
        entryPosition_ = r != nullptr ? r->LocalPosition() : o.localPosition;
    }
}

// Stops play without Finish, so the end function does not run. The entry values stay kept for the
// next enabling.
void AnimationController::ReturnToEntry() {
    current_ = -1;
    Object& o = GetObject();
    if (entryOpacity_)
        if (CanvasGroup* g = o.Find<CanvasGroup>()) g->alpha = *entryOpacity_;
    if (entryPosition_) {
        if (UiRect* r = RectOf(o)) r->SetLocalPosition(*entryPosition_);
        else o.localPosition = *entryPosition_;
    }
}

void AnimationController::OnEnabled() {
    // The first enabling is the entry itself; each later one starts from it again.
    if (enabledBefore_) ReturnToEntry();
    enabledBefore_ = true;
}

void AnimationController::OnFrame() {
    if (current_ < 0) return;
    time_ += GetRuntime().GetClock().DeltaTime();
    const AnimationState& s = states_[current_];
    // The slack absorbs rounding, so frame times that add up to the length end the state on that
    // frame and not one later.
    if (time_ >= s.length - 1e-9) { Finish(); return; }
    Barrier([&] { return "The animation state \"" + s.name + "\""; },
            [&] { if (s.apply) s.apply(GetObject(), static_cast<float>(time_ / s.length)); });
}

void AnimationController::Finish() {
    const int playing = current_;
    // Cleared before the calls below, so that an end function can Play the next state without
    // having it undone here.
    current_ = -1;
    const AnimationState& s = states_[playing];
    Barrier([&] { return "The animation state \"" + s.name + "\""; }, [&] {
        if (s.apply) s.apply(GetObject(), 1);
        if (s.onEnd) s.onEnd(GetObject());
    });
}

}  // namespace engine
