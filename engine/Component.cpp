/*
 * Ties a component to the current runtime. Enabling is passed to the lifecycle code and routines
 * to the scheduler, while routines_ keeps the ids this component may stop. Named methods sit in a
 * small list searched from the front.
 */
#include "engine/Component.h"

#include <algorithm>
#include <utility>

#include "engine/Lifecycle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"

namespace engine {

Component::~Component() {
    // Normally the lifecycle has already disabled it and ended its routines; this covers
    // a component freed with its runtime.
    if (Runtime::HasCurrent()) {
        Runtime& rt = Runtime::Current();
        if (activeEnabled_) --rt.updateCount_;
        // Slots are nulled, not erased: erasing would shift the entries behind them and make the
        // indexes kept by other components wrong.
        if (updateIndex_ >= 0) rt.updateList_[updateIndex_] = nullptr;
        if (lateIndex_ >= 0) rt.lateList_[lateIndex_] = nullptr;
        rt.updateListHoles_ = true;
        // The exchange empties routines_ before the first stop, so a change to that list during a
        // stop cannot upset this loop.
        for (RoutineId id : std::exchange(routines_, {})) rt.GetScheduler().Stop(id);
    }
}

Runtime& Component::GetRuntime() const { return Runtime::Current(); }

void Component::SetEnabled(bool on) { Lifecycle::SetEnabled(*this, on); }

RoutineId Component::StartRoutine(Routine routine) {
    if (destroyed_ || object_ == nullptr || !object_->IsActiveInTree()) {
        Log::Warning("A routine cannot start on \"" + (object_ ? object_->GetName() : std::string("?")) +
                     "\": its object is not active");
        return {};
    }
    return Runtime::Current().GetScheduler().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    // An id missing from this component's own list is ignored, so a component cannot stop
    // another's routine through here.
    if (std::find(routines_.begin(), routines_.end(), id) == routines_.end()) return;
    Runtime::Current().GetScheduler().Stop(id);
}

void Component::StopAllRoutines() {
    // Taken first, so that each stop does not search the list.
    for (RoutineId id : std::exchange(routines_, {})) Runtime::Current().GetScheduler().Stop(id);
}

void Component::RegisterMethod(std::string name, std::function<void(const MethodArg&)> method) {
    // Registering a name again replaces its method, which keeps names unique and lets lookups stop
    // at the first match.
    for (auto& [n, m] : methods_)
        if (n == name) { m = std::move(method); return; }
    methods_.emplace_back(std::move(name), std::move(method));
}

bool Component::HasMethod(std::string_view name) const {
    return std::any_of(methods_.begin(), methods_.end(), [&](const auto& m) { return m.first == name; });
}

bool Component::CallMethod(std::string_view name, const MethodArg& arg) {
    for (auto& [n, m] : methods_)
        if (n == name) {
            auto method = m;  // the call may register methods
            method(arg);
            return true;
        }
    return false;
}

}  // namespace engine
