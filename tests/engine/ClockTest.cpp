/*
 * Checks that a fixed clock step must be positive and finite, both when given to the clock
 * directly and when passed through the runtime's options, and that valid steps add up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/Clock.h"
#include "engine/Runtime.h"
#include "tests/support/TestRuntime.h"

TEST(ClockTest, FixedStepThatIsNotAPositiveNumberIsRefused) {
    // A zero step would never advance the clock, so RunFor would never return.
    velunor_test::TempFolder folder;
    auto quiet = engine::Log::Capture();
    for (double step : {0.0, -1.0 / 60, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(step);
        EXPECT_THROW(engine::Clock::Fixed(step), std::invalid_argument);
        engine::RuntimeOptions options;
        options.dataFolder = folder.path();
        options.fixedStep = step;
        EXPECT_THROW(engine::Runtime runtime(options), std::invalid_argument);
    }
    // Two steps of 0.25 make exactly 0.5 in binary, so the times compare with no tolerance.
    engine::Clock clock = engine::Clock::Fixed(0.25);
    clock.Advance();
    clock.Advance();
    EXPECT_EQ(clock.Time(), 0.5);
}
