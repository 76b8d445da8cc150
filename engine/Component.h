#pragma once
// class Spinner : public engine::Component {
//     void OnFrame() override { GetObject().Rotate({0, 90 * Clock().DeltaTime(), 0}); }
// };
//
// A component lives on one scene object, which owns it. Its hooks are called only by the
// lifecycle code (see Object.h for the order); override the ones you need.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Check.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {

class Object;
class Runtime;

// The argument of a named method call (tween "onupdate" targets, animation events).
using MethodArg = std::variant<std::monostate, double, std::string, Vec3>;

class Component : public Entity {
public:
    ~Component() override;

    Object& GetObject() const {
        VELUNOR_CHECK(object_ != nullptr, "a component has no object until it is added to one (not in its constructor)");
        return *object_;
    }
    Runtime& GetRuntime() const;

    bool IsEnabled() const { return enabled_; }
    // Enabling or disabling runs "when enabled"/"when disabled" at once when the object is
    // active in the hierarchy. Disabling does not stop the routines started on this component.
    void SetEnabled(bool on);
    // True from "when enabled" up to "when disabled".
    bool IsActiveAndEnabled() const { return activeEnabled_; }
    bool HasStarted() const { return started_; }

    // Routines run at once up to their first wait. They end when this component's object is
    // deactivated or destroyed, and so does a routine of another object that is awaiting one
    // of this component's member routines. Starting one on an inactive object logs a warning
    // and does nothing (the returned id is empty).
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Named methods: a small explicit table that tweens and animation events call by name.
    bool CallMethod(std::string_view name, const MethodArg& arg = {});
    bool HasMethod(std::string_view name) const;

protected:
    Component() = default;
    void RegisterMethod(std::string name, std::function<void(const MethodArg&)> method);

    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnStarted() {}
    // The base versions only note that the class has no such hook, so that the frame
    // stops calling it.
    virtual void OnFrame() { noUpdate_ = true; }
    virtual void OnAfterFrame() { noLate_ = true; }
    virtual void OnDestroyed() {}

private:
    friend class Object;
    friend class Lifecycle;
    friend class Scheduler;
    friend class Runtime;

    Object* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool activeEnabled_ = false;
    bool started_ = false;
    bool pendingStart_ = false;
    bool destroyed_ = false;
    bool noUpdate_ = false;
    bool noLate_ = false;
    int32_t updateIndex_ = -1;  // slots in the runtime's update lists while active and enabled
    int32_t lateIndex_ = -1;
    std::vector<RoutineId> routines_;
    std::vector<std::pair<std::string, std::function<void(const MethodArg&)>>> methods_;
};

}  // namespace engine
