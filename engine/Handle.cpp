#include "engine/Handle.h"

#include "engine/Check.h"

namespace engine {

EntityId EntityRegistry::Register(Entity* entity) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        VELUNOR_CHECK(slots_.size() < UINT32_MAX, "every entity slot is in use or retired");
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
    if (s.generation != id.generation || s.entity == nullptr) return;
    s.entity = nullptr;
    --live_;
    // Wrapping round would let the oldest handles to this slot find whatever lives in it next.
    if (s.generation == UINT32_MAX) return;
    ++s.generation;  // every handle to this slot now reads as destroyed
    free_.push_back(id.slot);
}

void EntityRegistry::AgeFreeSlotForTests(uint32_t slot, uint32_t generation) {
    if (slot != 0 && slot < slots_.size() && slots_[slot].entity == nullptr) slots_[slot].generation = generation;
}

}  // namespace engine

