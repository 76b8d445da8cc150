#pragma once
// The only code that calls component hooks. Object.h states the order it guarantees.
namespace engine {

class Component;
class Object;
class Runtime;

class Lifecycle {
public:
    // Brings the object's activity in the hierarchy up to date with its flag, its parent
    // and whether it is live, running the hooks of every change in its subtree.
    static void UpdateActivity(Object& object);
    // Marks a subtree live (or not) and as belonging to a scene.
    static void SetLive(Object& object, bool live);
    // Runs creation and enabling for a component just added to an active object.
    static void ComponentAdded(Component& component);
    static void SetEnabled(Component& component, bool on);
    // Frame step 5, and steps 6 and 9.
    static void RunStarts(Runtime& runtime);
    static void RunUpdates(Runtime& runtime, bool late);
    // Deactivates the subtree and runs "when destroyed"; memory is freed by the caller.
    static void DestroyHooks(Object& object);
    static void DestroyComponentHooks(Component& component);

private:
    struct WalkGuard;
    static void BecomeActive(Object& object);
    static void BecomeInactive(Object& object);
    static void Enable(Component& component);
    static void Disable(Component& component);
    static void StopRoutines(Component& component);
    static void Start(Component& component);
    static void LeaveLists(Component& component, bool update, bool late);
};

}  // namespace engine
