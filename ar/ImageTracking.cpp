/*
 * Chooses a tracker at creation, then each frame polls it and applies its sightings to the scene's
 * image targets. Sightings name their target, and FindTarget resolves the name through an index
 * that Rescan rebuilds from the scene. A target's tracked_ flag goes with its activation, so
 * Activate and Deactivate are called on changes and not on every sighting.
 */
#include "ar/ImageTracking.h"

#include <vector>

#include "ar/ImageTarget.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

void ImageTracking::OnCreated() {
    instance = this;
    auto loaded = TargetDatabase::Load(GetRuntime().GetResources(), databasePath);
    if (loaded) database_ = *loaded;
    else engine::Log::Warning("AR: " + loaded.Error() + "; the camera tracker has no pictures to look for");
    // A failed load leaves an empty list instead of null, so the kit carries on and Database() has
    // something to return.
    if (!database_) database_ = std::make_shared<TargetDatabase>();

    std::unique_ptr<Tracker> chosen;
    if (cameraTracker) {
        auto made = cameraTracker(database_);
        if (made) chosen = std::move(*made);
        else problem_ = made.Error();
    } else {
        problem_ = "no camera source was given";
    }
    if (chosen) {
        engine::Log::Info("AR: tracking with the " + std::string(chosen->Kind()) + " tracker");
    } else if (cameraTracker) {
        engine::Log::Warning("AR: the camera cannot be used (" + problem_ + "); the scripted tracker serves");
        if (engine::Object* shown = notice.Get()) shown->Activate();
    }
    UseTracker(std::move(chosen));

    // Nothing is in view yet: every target waits, inactive, until its picture is found.
    Rescan();
    // Targets are deactivated after the scan that collects them, and one already marked as tracked
    // is left alone.
    for (const auto& handle : targets_)
        if (ImageTarget* target = handle.Get(); target && !target->tracked_) target->GetObject().Deactivate();
}

void ImageTracking::Rescan() {
    targets_.clear();
    byName_.clear();
    for (ImageTarget* target : GetRuntime().GetScenes().FindAll<ImageTarget>()) {
        targets_.emplace_back(target);
        byName_.emplace(target->targetName, target);  // the first of a name wins
    }
}

void ImageTracking::UseTracker(std::unique_ptr<Tracker> tracker) {
    if (!tracker) {
        auto scripted = std::make_unique<ScriptedTracker>();
        scripted_ = scripted.get();
        tracker = std::move(scripted);
    } else {
        // Gives null for any other kind of tracker, so Scripted() also works when a caller passes
        // in its own ScriptedTracker.
        scripted_ = dynamic_cast<ScriptedTracker*>(tracker.get());
    }
    tracker_ = std::move(tracker);
}

void ImageTracking::OnDestroyed() {
    // Another kit may have taken over the handle since; it is cleared only if it still points
    // here.
    if (instance == this) instance.Reset();
}

ImageTarget* ImageTracking::FindTarget(const std::string& name) {
    for (int pass = 0; pass < 2; ++pass) {
        // The name is compared again because targetName is public and may have changed since the
        // index was built.
        if (auto it = byName_.find(name); it != byName_.end())
            if (ImageTarget* target = it->second.Get(); target && target->targetName == name) return target;
        Rescan();  // a target may have been made, renamed or destroyed since the last look
    }
    return nullptr;
}

void ImageTracking::OnFrame() {
    // Clearing keeps the vector's storage for reuse, and stops last frame's sightings from being
    // applied again.
    update_.sightings.clear();
    update_.picture.reset();
    tracker_->Poll(update_);
    if (update_.picture) picture_ = std::move(*update_.picture);
    const engine::Object* camera = arCamera.Get();
    for (const TargetSighting& s : update_.sightings) {
        ImageTarget* target = FindTarget(s.target);
        if (target == nullptr) {
            if (warned_.insert(s.target).second)
                engine::Log::Warning("AR: the picture \"" + s.target + "\" was recognised, but no image target in the scene has that name");
            continue;
        }
        if (s.tracked && !IsFinite(s.pose)) {
            // The prefix keeps this warning apart from the one for an unknown name, so each can be
            // logged once for the same target.
            if (warned_.insert("pose:" + s.target).second)
                engine::Log::Warning("AR: the tracker gave \"" + s.target + "\" a pose that is not a number; such poses are dropped");
            continue;
        }
        if (s.tracked) {
            target->pose_ = s.pose;
            // Placed before activation, so content that starts on Activate finds the object
            // already on its picture.
            target->Place(camera);
            if (!target->tracked_) {
                target->tracked_ = true;
                target->GetObject().Activate();
            }
        } else if (target->tracked_) {
            target->tracked_ = false;
            target->GetObject().Deactivate();
        }
    }
    // The kit holds what it tracks on its picture even if something else moved it.
    for (const auto& handle : targets_)
        if (ImageTarget* target = handle.Get(); target && target->tracked_) target->Place(camera);
}
