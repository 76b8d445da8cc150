#pragma once
// auto* kit = scene.CreateRoot("ImageTracking")->Add<ImageTracking>();   // before the targets
// kit->arCamera = cameraObject;  kit->notice = noCameraNotice;
// ImageTracking::instance->Scripted()->Found("Bilbao", pose);           // tests, the script
//
// The image tracking kit of the AR scene. Each frame it polls its tracker and applies what
// changed to the scene's image targets: a found picture places its target on the pose and
// activates it, a lost one deactivates it; tracked targets are kept on their pose every
// frame. It asks the app's camera tracker first (`cameraTracker`, set by the app when it has
// a camera source); when there is none, or it cannot start, it logs why, shows `notice`, and
// the scripted tracker serves. A pose that is not finite is dropped.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ar/ScriptedTracker.h"
#include "ar/TargetDatabase.h"
#include "ar/Tracker.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Result.h"

class ImageTarget;

class ImageTracking : public engine::Component {
public:
    using TrackerMaker = std::function<engine::Result<std::unique_ptr<Tracker>>(std::shared_ptr<const TargetDatabase>)>;
    // The app's camera tracker; unset in tests and the headless script.
    static inline TrackerMaker cameraTracker;
    static inline engine::Handle<ImageTracking> instance;

    engine::Handle<engine::Object> arCamera;  // the poses are seen from here
    engine::Handle<engine::Object> notice;    // shown when the camera cannot be used
    std::string databasePath = "ar/targets.json";

    // The scripted tracker while it serves, else null.
    ScriptedTracker* Scripted() const { return scripted_; }
    const Tracker* GetTracker() const { return tracker_.get(); }
    std::shared_ptr<const TargetDatabase> Database() const { return database_; }
    // The newest camera picture; empty with the scripted tracker.
    const engine::Texture& CameraPicture() const { return picture_; }
    // Why the camera tracker is not serving, or empty.
    const std::string& Problem() const { return problem_; }

    // Replaces the tracker (a test's own, say); null brings the scripted one back.
    void UseTracker(std::unique_ptr<Tracker> tracker);

protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    ImageTarget* FindTarget(const std::string& name);
    void Rescan();

    std::unique_ptr<Tracker> tracker_;
    ScriptedTracker* scripted_ = nullptr;
    std::shared_ptr<const TargetDatabase> database_;
    engine::Texture picture_;
    std::string problem_;
    std::vector<engine::Handle<ImageTarget>> targets_;
    std::unordered_map<std::string, engine::Handle<ImageTarget>> byName_;
    std::set<std::string> warned_;  // names already warned about, so each is said once
    TrackerUpdate update_;          // kept between frames for its storage
};
