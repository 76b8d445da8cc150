#pragma once
// TrackerUpdate update; tracker->Poll(update);
// for (const TargetSighting& s : update.sightings) ...   // found with a pose, or lost
//
// What recognises printed images. A tracker is polled once a frame on the main thread and
// says what changed since the last poll: a target seen (with its pose, every time it is
// seen) or lost (once). The scripted tracker serves tests and the headless script; the
// camera tracker (ar/cv) reads a camera or a video file on a worker thread.
#include <optional>
#include <string>
#include <vector>

#include "ar/TargetPose.h"
#include "engine/Texture.h"

struct TargetSighting {
    std::string target;
    bool tracked = false;
    TargetPose pose;  // when tracked
};

struct TrackerUpdate {
    std::vector<TargetSighting> sightings;
    // The newest camera picture, when the tracker has one.
    std::optional<engine::Texture> picture;
};

class Tracker {
public:
    virtual ~Tracker() = default;
    virtual void Poll(TrackerUpdate& update) = 0;
    // A short name for the log: "scripted", "camera".
    virtual const char* Kind() const = 0;
    // The vertical field of view of the camera the poses are measured with, in degrees;
    // the AR scene's camera takes it so that placed objects sit on their pictures.
    virtual float FieldOfView() const { return 60; }
};
