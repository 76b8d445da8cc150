#pragma once
// auto* anim = panel->Add<AnimateComponent>();   // by default fades the panel in when enabled
// anim->Animations = {{.TimeToExecute = ActionTime::Open, .Type = AnimationType::Scale, .From = 0.8f}};
//
// Plays authored animations at moments of its object's life, each as one table-of-parameters
// tween named "AnimateComponent", so that its own tweens can be told from other components'.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/ui/CanvasGroup.h"

// The numbers are stored in authored scenes, gaps included.
enum class ActionTime : int32_t { Open = 10, Enable = 20, Disable = 30, Destroy = 40 };

enum class AnimationType : int32_t { Scale = 1, Alpha = 2, Position = 3 };

struct AnimationDefinition {
    std::string Name;                 // for the author only
    bool HideBeforeStart = false;
    float DelayedStart = 0;           // seconds
    ActionTime TimeToExecute = ActionTime::Enable;
    float Duration = 1;               // seconds
    int32_t EaseType = 16;            // the tween library's ease code: exponential out
    AnimationType Type = AnimationType::Alpha;
    float From = 0;                   // Alpha and Scale
    float To = 1;
    engine::Vec3 MoveFrom{};          // Position, local
    engine::Vec3 MoveTo{};
    int32_t LoopType = 0;             // 0 none, 1 loop, 2 ping-pong; only Alpha uses it
};

class AnimateComponent : public engine::Component {
public:
    static constexpr const char* kTweenName = "AnimateComponent";

    AnimateComponent();

    bool DisableOnFinish = false;
    std::vector<AnimationDefinition> Animations{AnimationDefinition{}};

    void Process(const std::vector<AnimationDefinition>& animations);
    engine::Routine Animate(AnimationDefinition animation);
    void SetupCanvas();
    void UpdateAlpha(float value);
    void FinishedAnimation();
    void ClearAnimation();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStarted() override;
    void OnDestroyed() override;

private:
    void ProcessMoment(ActionTime moment);

    engine::Handle<engine::CanvasGroup> canvas;
    std::vector<engine::RoutineId> animateRoutines_;  // still waiting, or already ended
};
