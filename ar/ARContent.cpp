/*
 * Places a 3D copy over a tracked target and passes a target's other content to the router. The
 * controller sits on the target, creates the copy and moves it each frame. The copy is a separate
 * root object, so it can outlast a target that is switched off, and its AR_Object counts down to
 * its removal unless the target returns. The redirections act on being enabled, so enabling one
 * again sends its request again.
 */
#include "ar/ARContent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ar/ARRouter.h"
#include "ar/ImageTarget.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "shell/SceneSave.h"

namespace {
float Dot(engine::Vec3 a, engine::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

engine::Vec3 SpringToward(engine::Vec3 c, engine::Vec3 t, engine::Vec3& v, float smoothTime, float dt) {
    // The floor keeps a smoothTime of zero from dividing by zero.
    const float T = std::max(0.0001f, smoothTime);
    const float omega = 2 / T;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const engine::Vec3 d = c - t;
    const engine::Vec3 q = (v + d * omega) * dt;
    v = (v - q * omega) * e;
    engine::Vec3 r = t + (d + q) * e;
    if (Dot(t - c, r - t) > 0) {  // the step would carry it past the target
        r = t;
        v = {};
    }
    return r;
}

engine::Quat TurnToward(engine::Quat from, engine::Quat to, float maxDegrees) {
    float dot = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    if (dot < 0) {  // the same turn the short way round
        to = {-to.x, -to.y, -to.z, -to.w};
        dot = -dot;
    }
    // The dot of two unit quaternions is the cosine of half the turn between them, hence the
    // doubling: 0.7071 gives 45 degrees, so a turn of 90. Without the min, rounding just above 1
    // would make acos return NaN.
    const float angle = 2 * std::acos(std::min(1.0f, dot)) * 180 / std::numbers::pi_v<float>;
    // The test for zero matters when maxDegrees is negative: it keeps the division below from
    // having a zero divisor.
    if (angle <= maxDegrees || angle == 0) return to;
    const float f = std::max(0.0f, maxDegrees) / angle;
    // Spherical interpolation by the fraction f.
    const float theta = std::acos(std::min(1.0f, dot));
    const float s = std::sin(theta);
    // For a 90 degree turn limited to 30, f is 1/3 and theta 45 degrees, so the weights are about
    // 0.707 for the start and 0.366 for the end.
    const float a = std::sin((1 - f) * theta) / s, b = std::sin(f * theta) / s;
    return {a * from.x + b * to.x, a * from.y + b * to.y, a * from.z + b * to.z, a * from.w + b * to.w};
}

// --- AR_ObjectController ---

void AR_ObjectController::OnCreated() {
    targetController = GetObject().Find<ImageTarget>();
    enabledTime = 0;
    if (!targetController)
        engine::Log::Warning("AR: \"" + GetObject().GetName() +
                             "\" places an object but has no image target, so it never will; add an ImageTarget to it");
}

bool AR_ObjectController::Tracked() const {
    const ImageTarget* target = targetController.Get();
    return target != nullptr && target->IsTracked();
}

void AR_ObjectController::OnEnabled() {
    if (!object && Tracked()) InstantiateTemplate();
}

// The copy has no parent, so the target's world position and rotation can be written straight into
// its local ones. The scale is the target's local scale.
void AR_ObjectController::InstantiateTemplate() {
    if (!objectTemplate) return;
    engine::Object& self = GetObject();
    engine::Object* copy = GetRuntime().Instantiate(objectTemplate, nullptr, "ARObject");
    if (copy == nullptr) return;
    copy->localPosition = self.WorldPosition();
    copy->localScale = self.localScale;
    copy->localRotation = self.WorldRotation();
    // A template may bring its own AR_Object, with its own timeToDestroy; one is added only when
    // it has none.
    AR_Object* marker = copy->Find<AR_Object>();
    if (marker == nullptr) marker = copy->Add<AR_Object>();
    marker->instancer = &self;
    object = copy;
}

void AR_ObjectController::OnFrame() {
    engine::Object& self = GetObject();
    if (engine::Object* placed = object.Get()) {
        const float dt = static_cast<float>(GetRuntime().GetClock().DeltaTime());
        placed->localPosition = SpringToward(placed->localPosition, self.WorldPosition(), velocityPosition, smoothPosition, dt);
        // With the defaults this allows (1 - 0.5) * 1000 = 500 degrees a second, about 8.3 in a
        // 1/60 s frame. A smoothRotation of 1 stops the turning.
        placed->localRotation = TurnToward(placed->localRotation, self.WorldRotation(), (1 - smoothRotation) * velocityRotation * dt);
        placed->localScale = SpringToward(placed->localScale, self.localScale, velocityScale, smoothScale, dt);
    } else if (Tracked()) {
        InstantiateTemplate();
    }
}

// --- AR_Object ---

void AR_Object::OnFrame() {
    // A target that is gone counts as lost, just like an inactive one. selfDestruct means that a
    // countdown is running, so each loss starts one countdown and each return stops it.
    const engine::Object* target = instancer.Get();
    const bool active = target != nullptr && target->IsActiveInTree();
    if (active && selfDestruct) CancelDestroy();
    if (!active && !selfDestruct) PrepareToDestroy();
}

void AR_Object::PrepareToDestroy() {
    selfDestruct = true;
    countdown_ = StartRoutine(InitiateDestroy());
}

void AR_Object::CancelDestroy() {
    StopRoutine(countdown_);
    countdown_ = {};
    selfDestruct = false;
}

engine::Routine AR_Object::InitiateDestroy() {
    co_await engine::Seconds(timeToDestroy);
    engine::Destroy(&GetObject());
}

// --- redirections ---

void RedirectAR::OnEnabled() {
    ARRouter& router = ARRouter::Current();
    if (router.PlayingVideo()) return;
    engine::Log::Info("TRACK");
    // The link goes in before the redirect that may show it. An empty LinkToPop leaves the earlier
    // link in place and passes popup as false.
    if (!LinkToPop.empty()) router.SetLink(LinkToPop);
    router.RedirectAR(VideoToActivate, !LinkToPop.empty(), ObjectToActivate.Get(), SceneToLoad, videoToDownload);
}

// Steps through the scenes in order, one for each enabling, then the clip. With scenes A and B and
// a clip the order is A, B, clip, A; without a clip it is A, B, A, B. The position is shared, so
// another target's enabling moves it on too.
void RedirectAR_Random::OnEnabled() {
    ARRouter& router = ARRouter::Current();
    engine::Log::Info("TRACK");
    if (!LinkToPop.empty()) router.SetLink(LinkToPop);
    std::optional<engine::VideoClip> clip;
    std::string scene;
    if (ScenesToLoad.empty()) {
        // no clip and no scene
    } else if (indexVideo < static_cast<int>(ScenesToLoad.size())) {
        scene = ScenesToLoad[static_cast<size_t>(indexVideo)];
        ++indexVideo;
    } else {
        indexVideo = 0;
        if (VideoToActivate) {
            clip = VideoToActivate;
        } else {
            scene = ScenesToLoad.front();
            indexVideo = 1;
        }
    }
    router.RedirectAR(clip, !LinkToPop.empty(), ObjectToActivate.Get(), scene, videoToDownload);
}

void ARVideoPlay::OnEnabled() {
    ARRouter& router = ARRouter::Current();
    if (noPopUp) {
        router.PlayDirectVideo(videoName);
        return;
    }
    // Set even when linkInfo is empty, which replaces the link of an earlier target.
    router.SetLink(linkInfo);
    router.Play(videoName);
}

void ARScene::OnCreated() {
    if (SceneSave* saved = SceneSave::Instance()) saved->AR = true;
    ARRouter::Current().Play(sceneName);
}
