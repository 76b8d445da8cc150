#pragma once
// area->onDown.Add([h] { if (h) h->PressButtom(); });   // the globe's touch area
// area->onUp.Add([h] { if (h) h->ReleaseButton(); });
//
// Turns the main screen's globe: slowly by itself, and sideways under a finger that holds it.
// The globe is always tilted by -20 degrees about x and never turned about z; its spin about
// y is the angle stored at the last release plus what the drag or the self-turning added
// since. Self-turning resumes half a second after a release unless the globe is held again.
#include <memory>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"

class Trip;

class GlobeRotation : public engine::Component {
public:
    float speed = 0.01f;            // gain of the finger spin and of the self-turning
    float rotX = 0;                 // spin added by the current drag, degrees
    float currentRotation = 0;      // spin added by self-turning since the last release
    float localRotation = 0;        // the spin at the last release, -180 to 180
    bool rotateGlobe = true;
    bool buttonPress = false;
    engine::Vec2 offSetTexture;     // kept with the author's data; nothing reads it
    engine::Handle<engine::Object> globe;

    void PressButtom();
    void ReleaseButton();
    engine::Routine StopGlobe();
    void OpenTrip(const std::shared_ptr<Trip>& trip);

    // The angle in -180..180 (a remainder keeps the angle's sign first: -190 stays -190).
    static float WrapAngle(float angle);
    // The angle in 0..360 (-90 gives 270, -360 gives 360).
    static float UnwrapAngle(float angle);

protected:
    void OnAfterFrame() override;

private:
    void Turn(float spin);
};

// Opens a trip chosen on the globe screen, but only while nothing is open over the globe and
// no video plays.
class GlobeTrip : public engine::Component {
public:
    void OpenTripGlobe(const std::shared_ptr<Trip>& trip);
};
