/*
 * Turns the object's life-cycle callbacks into tweens. Each callback hands its moment to
 * ProcessMoment, which picks the matching definitions; Process then clears what was started before
 * and starts one Animate routine per definition. A routine waits out its delay, sets the start
 * state and leaves the motion to ParamTween, which reports back through the methods registered in
 * the constructor. All of them share one canvas group handle, and UpdateAlpha does nothing until
 * SetupCanvas has filled it.
 */
#include "motion/AnimateComponent.h"

#include "engine/Object.h"
#include "engine/ui/ParamTween.h"

using engine::ParamTween;
using engine::Params;

AnimateComponent::AnimateComponent() {
    // The tweens call this method and FinishedAnimation by name, so these strings must match the
    // ones passed in Animate. An argument that is not a double is ignored.
    RegisterMethod("UpdateAlpha", [this](const engine::MethodArg& arg) {
        if (const double* v = std::get_if<double>(&arg)) UpdateAlpha(static_cast<float>(*v));
    });
    RegisterMethod("FinishedAnimation", [this](const engine::MethodArg&) { FinishedAnimation(); });
}

void AnimateComponent::OnEnabled() { ProcessMoment(ActionTime::Enable); }
void AnimateComponent::OnDisabled() { ProcessMoment(ActionTime::Disable); }
void AnimateComponent::OnStarted() { ProcessMoment(ActionTime::Open); }
void AnimateComponent::OnDestroyed() { ProcessMoment(ActionTime::Destroy); }

void AnimateComponent::ProcessMoment(ActionTime moment) {
    std::vector<AnimationDefinition> matching;
    for (const AnimationDefinition& a : Animations)
        if (a.TimeToExecute == moment) matching.push_back(a);
    // A moment with nothing to play leaves the running tweens alone.
    if (!matching.empty()) Process(matching);
}

void AnimateComponent::Process(const std::vector<AnimationDefinition>& animations) {
    // Stopping the routines as well as the tweens keeps one that is still in its delay from
    // starting a tween after the clearing.
    for (engine::RoutineId id : animateRoutines_) StopRoutine(id);
    animateRoutines_.clear();
    ClearAnimation();
    // Routines cannot run on an object that is no longer active (a deactivation or a
    // destruction): those definitions do not play.
    if (!GetObject().IsActiveInTree()) return;
    for (const AnimationDefinition& a : animations)
        if (engine::RoutineId id = StartRoutine(Animate(a))) animateRoutines_.push_back(id);
}

// The definition is taken by value because the routine outlives the call: the vector built in
// ProcessMoment is gone when a delay ends.
engine::Routine AnimateComponent::Animate(AnimationDefinition animation) {
    // Hiding comes before the wait, so with a DelayedStart of 2 the object stays at alpha 0 for
    // those two seconds.
    if (animation.HideBeforeStart) {
        SetupCanvas();
        UpdateAlpha(0);
    }
    if (animation.DelayedStart > 0) co_await engine::Seconds(animation.DelayedStart);

    engine::Object& o = GetObject();
    switch (animation.Type) {
        case AnimationType::Alpha:
            SetupCanvas();
            ParamTween::Value(o, Params("name", kTweenName, "from", animation.From, "to", animation.To, "time",
                                        animation.Duration, "easetype", animation.EaseType, "onupdate", "UpdateAlpha",
                                        "onComplete", "FinishedAnimation", "loopType", animation.LoopType));
            break;
        case AnimationType::Scale:
            o.localScale = {animation.From, animation.From, animation.From};
            // Shown again only after the start scale is set; the other way round it could appear
            // at its old size.
            if (animation.HideBeforeStart) UpdateAlpha(1);
            ParamTween::Scale(o, Params("name", kTweenName, "Scale", engine::Vec3{animation.To, animation.To, animation.To},
                                        "time", animation.Duration, "easetype", animation.EaseType, "onComplete",
                                        "FinishedAnimation"));
            break;
        case AnimationType::Position:
            o.localPosition = animation.MoveFrom;
            if (animation.HideBeforeStart) UpdateAlpha(1);
            ParamTween::Move(o, Params("name", kTweenName, "position", animation.MoveTo, "islocal", true, "time",
                                       animation.Duration, "easetype", animation.EaseType, "onComplete",
                                       "FinishedAnimation"));
            break;
    }
}

void AnimateComponent::SetupCanvas() {
    if (canvas) return;
    engine::CanvasGroup* group = GetObject().Find<engine::CanvasGroup>();
    canvas = group != nullptr ? group : GetObject().Add<engine::CanvasGroup>();
}

void AnimateComponent::UpdateAlpha(float value) {
    if (engine::CanvasGroup* group = canvas.Get()) group->alpha = value;
}

void AnimateComponent::FinishedAnimation() {
    // Tweens that are still running are spared, since definitions started together can have
    // different durations.
    for (const auto& tween : ParamTween::List(GetObject()))
        if (tween->Name() == kTweenName && !tween->IsRunning()) tween->Destroy();
    if (DisableOnFinish) GetObject().Deactivate();
}

void AnimateComponent::ClearAnimation() {
    for (const auto& tween : ParamTween::List(GetObject()))
        if (tween->Name() == kTweenName) tween->Destroy();
}
