#pragma once
// tracker.Found("Bilbao", {.position = {0, 0, 0.6f}});   // seen at the next poll
// tracker.Lost("Bilbao");
//
// A tracker told by a test or by the script's `track` lines what the camera sees.
#include <utility>

#include "ar/Tracker.h"

class ScriptedTracker final : public Tracker {
public:
    void Found(std::string target, TargetPose pose) { queued_.push_back({std::move(target), true, pose}); }
    void Lost(std::string target) { queued_.push_back({std::move(target), false, {}}); }

    void Poll(TrackerUpdate& update) override {
        for (TargetSighting& s : queued_) update.sightings.push_back(std::move(s));
        queued_.clear();
    }
    const char* Kind() const override { return "scripted"; }

private:
    std::vector<TargetSighting> queued_;
};
