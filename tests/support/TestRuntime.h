#pragma once
// class MyTest : public velunor_test::RuntimeTest {};
// TEST_F(MyTest, X) { Scene& s = LoadEmptyScene(); runtime->RunFrames(3); EXPECT_TRUE(log->Contains("...")); }
//
// A runtime on a fixed 1/60 s clock, with a temporary data folder and a captured log.
// Worker jobs started in a frame are handed over in the next one (the hand-over waits for
// them), so results arrive on a known frame and no test sleeps for a worker.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace velunor_test {

// The whole file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

// A folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:  // tables of cases reach the fixture through lambdas

    // Adds a scene built by `build` to the build list, loads it and runs one frame.
    engine::Scene& LoadScene(const std::string& name, std::function<void(engine::Scene&)> build = {});
    // Recreates the runtime over the same data folder (a restart of the app).
    void Restart();

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<engine::LogCapture> log;
    std::unique_ptr<engine::Runtime> runtime;
};

}  // namespace velunor_test
