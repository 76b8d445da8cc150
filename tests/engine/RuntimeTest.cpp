#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "tests/support/Recorder.h"
#include "tests/support/TestRuntime.h"

using engine::LogLevel;
using engine::Object;
using velunor_test::Recorder;

TEST(RuntimeDeathTest, BrokenInvariantsStopWithAMessageInEveryBuild) {
    ASSERT_FALSE(engine::Runtime::HasCurrent());
    EXPECT_DEATH(engine::Runtime::Current().Frame(), "no runtime running");
    EXPECT_DEATH(engine::Handle<Object>()->GetName(), "never set");
}
