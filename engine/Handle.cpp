#include "engine/Handle.h"

namespace engine {

EntityId EntityRegistry::Register(Entity* entity) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back(EntitySlot{});
    }
    EntitySlot& s = slots_[slot];
    s.entity = entity;
    ++live_;
    return {slot, s.generation};
}

void EntityRegistry::Unregister(EntityId id) {
    if (id.slot == 0 || id.slot >= slots_.size()) return;
    EntitySlot& s = slots_[id.slot];
    if (s.generation != id.generation) return;
    s.entity = nullptr;
    ++s.generation;  // every handle to this slot now reads as destroyed
    free_.push_back(id.slot);
    --live_;
}

}  // namespace engine

