#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Handle.h"

using engine::EntityRegistry;
using engine::Handle;

namespace {
struct Probe : engine::Entity {};
}  // namespace

TEST(HandleTest, ASlotIsRetiredBeforeItsGenerationComesRoundAgain) {
    // A handle taken in a fresh slot (generation 0), which then lives through its last
    // generations: no later object may answer to that handle.
    std::vector<std::unique_ptr<Probe>> probes;
    do probes.push_back(std::make_unique<Probe>());
    while (probes.back()->Id().generation != 0);
    Handle<Probe> stale = probes.back().get();
    const uint32_t slot = stale.Id().slot;
    probes.clear();  // the slot is freed last, so it is the next one reused
    ASSERT_TRUE(stale.IsDestroyed());
    EntityRegistry::AgeFreeSlotForTests(slot, UINT32_MAX - 1);
    for (int life = 0; life < 4; ++life) {
        Probe next;
        EXPECT_EQ(stale.Get(), nullptr) << "life " << life << " in slot " << next.Id().slot;
    }
}
