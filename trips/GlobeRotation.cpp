/*
 * OnAfterFrame sets the globe's spin from localRotation plus one of two running sums: rotX while a
 * touch holds the globe, currentRotation while it turns by itself. PressButtom and ReleaseButton
 * switch between the two, and a release stores the angle reached as the new base. GlobeTrip
 * separately guards the opening of a trip.
 */
#include "trips/GlobeRotation.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "media/VideoOrScene.h"
#include "shell/MenuManagment.h"
#include "trips/Trip.h"

namespace {
constexpr float kTilt = -20;
constexpr float kDegreesToRadians = 0.017453292f;
}  // namespace

float GlobeRotation::WrapAngle(float angle) {
    const float a = std::fmod(angle, 360.0f);
    return a > 180 ? a - 360 : a;
}

float GlobeRotation::UnwrapAngle(float angle) {
    if (angle >= 0) return angle;
    return 360 - std::fmod(-angle, 360.0f);
}

void GlobeRotation::PressButtom() {
    rotateGlobe = false;
    buttonPress = true;
}

void GlobeRotation::ReleaseButton() {
    buttonPress = false;
    StartRoutine(StopGlobe());
    // The angle read below already contains what was added, so both sums restart at zero or they
    // would count twice. An angle of 270 is stored as -90.
    rotX = 0;
    currentRotation = 0;
    if (const engine::Object* object = globe.Get()) {
        const float y = std::fmod(object->localRotation.ToEuler().y, 360.0f);
        localRotation = y > 180 ? y - 360 : y;
    }
}

engine::Routine GlobeRotation::StopGlobe() {
    co_await engine::Seconds(0.5);
    if (!buttonPress) rotateGlobe = true;
}

void GlobeRotation::OpenTrip(const std::shared_ptr<Trip>& trip) {
    if (MenuManagment* manager = MenuManagment::instance.Get()) manager->OpenTripMenuFromMain(trip);
}

void GlobeRotation::Turn(float spin) {
    engine::Object* object = globe.Get();
    if (object == nullptr) return;
    // Rebuilt whole from tilt and spin instead of being turned further, so the tilt cannot drift.
    object->localRotation = engine::Quat::FromEuler({kTilt, spin, 0});
}

void GlobeRotation::OnAfterFrame() {
    engine::Runtime& rt = GetRuntime();
    const auto& touches = rt.GetInput().Touches();
    if (!touches.empty() && globe && buttonPress) {
        rotX += touches[0].delta.x * speed * -2 * kDegreesToRadians;
        Turn(localRotation + rotX);
    }
    if (rotateGlobe && globe) {
        // Scaled by the frame time, so the turning speed does not depend on the frame rate.
        currentRotation += static_cast<float>(rt.GetClock().DeltaTime()) * speed * 2;
        Turn(localRotation + currentRotation);
    }
}

void GlobeTrip::OpenTripGlobe(const std::shared_ptr<Trip>& trip) {
    MenuManagment* manager = MenuManagment::instance.Get();
    if (manager == nullptr || manager->currentMenu != MenuTypes::Main) return;
    // Without a router no video counts as playing, and the trip may open.
    if (const VideoOrScene* router = manager->VideoOrScene.Get(); router != nullptr && router->playingVideo) return;
    if (trip) manager->OpenTripMenuFromMain(trip);
    else engine::Log::Info("SEM TRIP");
}
