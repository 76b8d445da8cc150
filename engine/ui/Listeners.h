#pragma once
// button->onClick.Add([h = Handle<Menu>(this)] { if (h) h->Open(); });
// toggle->onValueChanged.Add(owner.Id(), [](bool on) { ... });   // skipped once owner is gone (IsOwnerGone)
//
// The listeners of a UI event, called in the order added. A failing listener is logged and
// the others still run, so no exception leaves the event.
#include <functional>
#include <utility>
#include <vector>

#include "engine/Barrier.h"
#include "engine/Handle.h"

namespace engine {

template <class... Args>
class Listeners {
public:
    using Listener = std::function<void(Args...)>;

    void Add(Listener listener) { list_.push_back({EntityId{}, std::move(listener)}); }
    void Add(EntityId owner, Listener listener) { list_.push_back({owner, std::move(listener)}); }
    void RemoveAll() { list_.clear(); }
    size_t Count() const { return list_.size(); }

    void Invoke(Args... args) {
        // A copy: a listener may add or remove listeners.
        const auto current = list_;
        for (const auto& entry : current) {
            const EntityId owner = entry.first;
            if (IsOwnerGone(owner)) continue;
            Barrier([] { return "A UI listener"; }, [&] { entry.second(args...); });
        }
    }

private:
    std::vector<std::pair<EntityId, Listener>> list_;
};

}  // namespace engine
