#pragma once
// RuntimeOptions options; options.fixedStep = 1.0 / 60;   // tests: a fixed clock
// Runtime runtime(options);
// runtime.GetScenes().AddToBuildList("Menu", BuildMenu);
// runtime.GetScenes().LoadNow(0); runtime.Frame();
//
// The runtime owns every service and runs the frame. One runtime is current at a time
// (Runtime::Current()); components reach services through it. Its frame, in order:
//   1 apply a pending scene load     2 advance the frame clock     3 read input
//   4 pump the network               5 start components            6 per-frame updates
//   7 routines and timers            8 tweens                      9 late updates
//   10 draw (desktop only)           11 end-of-frame waits         12 destroy what was marked
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Platform.h"
#include "engine/RenderSettings.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Screen.h"
#include "engine/Tweens.h"

namespace engine {

class Settings;
class UsageEvents;

struct RuntimeOptions {
    // Where stored settings, usage events and cached files go; empty: DataFolder().
    std::filesystem::path dataFolder;
    // Shipped resources; empty: the assets folder found next to the program or configured.
    std::filesystem::path assetsFolder;
    // A fixed frame step (tests), a positive number of seconds; unset: real time.
    std::optional<double> fixedStep;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    void Frame();
    void RunFrames(int count);
    // Runs frames until the frame clock has advanced by at least `seconds` (a fixed step is
    // never 0, see Clock::Fixed, so this ends).
    void RunFor(double seconds);

    Clock& GetClock() { return clock_; }
    Scheduler& GetScheduler() { return *scheduler_; }
    SceneManager& GetScenes() { return *scenes_; }
    Tweens& GetTweens() { return *tweens_; }
    Screen& GetScreen() { return screen_; }
    Input& GetInput() { return input_; }
    Platform& GetPlatform() { return platform_; }
    Resources& GetResources() { return resources_; }
    RenderSettings& GetRenderSettings() { return renderSettings_; }
    Physics& GetPhysics() { return physics_; }
    Settings& GetSettings() { return *settings_; }
    UsageEvents& GetEvents() { return *events_; }
    const std::filesystem::path& GetDataFolder() const { return dataFolder_; }

    // Destruction: deferred to the end of the frame, or at once; inside a frame "at once"
    // means at the end of the current step (see Object.h).
    void Destroy(Object* object);
    void Destroy(Component* component);
    void DestroyNow(Object* object);
    // Builds a subtree from a template under `parent`, or as a root of the active scene (of the
    // incoming one while a scene load is applied). Null, with a logged error, when it has no
    // scene to belong to or the template throws.
    Object* Instantiate(const std::function<void(Object&)>& build, Object* parent, std::string name = "Object");

    // Hooks the network pump (step 4) and the desktop's draw (step 10).
    void SetNetworkPump(std::function<void()> pump) { networkPump_ = std::move(pump); }
    void SetDrawHook(std::function<void()> draw) { draw_ = std::move(draw); }
    // Extra work after the late updates, before drawing (UI layout, the simulated display).
    // Hooks added while hooks of their kind run start in the next frame.
    void AddFrameHook(std::function<void()> hook) { frameHooks_.push_back(std::move(hook)); }
    // Other tween libraries advance in step 8 too, after the modern one.
    void AddTweenHook(std::function<void(double deltaTime)> hook) { tweenHooks_.push_back(std::move(hook)); }

    // Components that are active and enabled now.
    size_t ActiveComponentCount() const { return updateCount_; }
    bool IsWalkingTree() const { return walkDepth_ > 0; }

private:
    friend class Lifecycle;
    friend class Component;
    friend class SceneManager;

    template <class Fn>
    void Step(const char* what, Fn&& fn);
    void CompactUpdateList();
    void DestroyMarked();
    void DestroyQueuedNow();
    // Runs the destruction hooks and frees the subtree, with no check of who is walking it.
    void DestroyTree(Object* object);

    RuntimeOptions options_;
    std::filesystem::path dataFolder_;
    Clock clock_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Tweens> tweens_;
    Screen screen_;
    Input input_;
    Platform platform_;
    Resources resources_;
    RenderSettings renderSettings_;
    Physics physics_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<UsageEvents> events_;

    // Active and enabled components whose class has the hook, in the order enabled. A
    // disabled component leaves a null that is compacted at the end of the frame.
    std::vector<Component*> updateList_, lateList_;
    size_t updateCount_ = 0;
    bool updateListHoles_ = false;
    std::vector<Handle<Component>> pendingStart_;
    std::vector<Handle<Object>> destroyQueue_;
    std::vector<Handle<Component>> componentDestroyQueue_;
    std::vector<Handle<Object>> destroyAtStepEnd_;  // DestroyNow inside a frame
    int walkDepth_ = 0;
    int frameDepth_ = 0;

    std::function<void()> networkPump_;
    std::function<void()> draw_;
    // Deques: a hook may add hooks, and the one running must not move.
    std::deque<std::function<void()>> frameHooks_;
    std::deque<std::function<void(double)>> tweenHooks_;
    Runtime* previous_ = nullptr;
};

// Short forms for components.
inline void Destroy(Object* o) { Runtime::Current().Destroy(o); }
inline void Destroy(Component* c) { Runtime::Current().Destroy(c); }

}  // namespace engine
