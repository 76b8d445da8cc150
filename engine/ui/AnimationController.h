#pragma once
// auto* anim = panel->Add<AnimationController>();
// anim->AddState(AnimationState::Fade("Hide", 0.3, 1, 0));
// anim->Play("Hide");   // a state it lacks logs a warning and changes nothing
//
// Plays named states authored per object. A state has a length and what it does to the object
// at each moment (progress 0..1), and optionally a call when it ends. States advance in the
// per-frame update; a state of length 0 applies its end at once. When its object is activated
// again, a controller returns to its entry pose: nothing plays, and what its states animate
// (opacity, position) is as it was before the first state that animates it played, so a layer
// faded out and hidden shows again as authored.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// What a state's `apply` changes, so that the controller can put it back.
enum class AnimatedProperty { None, Opacity, Position };

struct AnimationState {
    std::string name;
    double length = 0;
    std::function<void(Object&, float progress)> apply;
    std::function<void(Object&)> onEnd;
    AnimatedProperty animates = AnimatedProperty::None;

    // Fades the object's canvas group (added when missing).
    static AnimationState Fade(std::string name, double length, float from, float to);
    // Moves the local position (the rectangle's, on a UI object).
    static AnimationState Move(std::string name, double length, Vec3 from, Vec3 to);
    // Calls a function once, at the end.
    static AnimationState Callback(std::string name, double length, std::function<void(Object&)> call);
};

class AnimationController : public Component {
public:
    void AddState(AnimationState state);
    bool HasState(std::string_view name) const;
    // Starts the state from its beginning; returns false (with a warning) when there is none.
    bool Play(std::string_view name);
    bool IsPlaying() const { return current_ >= 0; }
    // The playing state's name, or the empty text.
    std::string CurrentState() const;

protected:
    void OnEnabled() override;
    void OnFrame() override;

private:
    void Finish();
    // Keeps the entry value of what the state animates, the first time one animates it.
    void KeepEntry(AnimatedProperty property);
    void ReturnToEntry();

    std::vector<AnimationState> states_;
    int current_ = -1;
    double time_ = 0;
    bool enabledBefore_ = false;
    std::optional<float> entryOpacity_;
    std::optional<Vec3> entryPosition_;
};

}  // namespace engine
