/*
 * Sets up and clears away what an engine test runs on. SetUp makes the temporary folder first,
 * because Restart hands its path to the new runtime as the data folder; TearDown goes the other
 * way, so the runtime is gone before its folder is deleted. LoadScene then works on whichever
 * runtime Restart built last.
 */
#include "tests/support/TestRuntime.h"

#include "engine/Workers.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace velunor_test {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    // The process id keeps test processes running at once apart and the counter keeps folders
    // within one process apart: process 4242 gets velunor-test-4242-0, then velunor-test-4242-1.
    path_ = std::filesystem::temp_directory_path() /
            ("velunor-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a folder of this name may remain from an earlier run that ended
    // without cleaning up.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the process.
    std::filesystem::remove_all(path_, ec);
}

void RuntimeTest::SetUp() {
    folder = std::make_unique<TempFolder>();
    log = engine::Log::Capture();
    Restart();
}

void RuntimeTest::TearDown() {
    runtime.reset();
    log.reset();
    folder.reset();
}

void RuntimeTest::Restart() {
    // The old runtime is destroyed before the new one is built, so two never share the data
    // folder.
    runtime.reset();
    engine::RuntimeOptions options;
    options.dataFolder = folder->path();
    options.fixedStep = 1.0 / 60.0;
    runtime = std::make_unique<engine::Runtime>(options);
    // Work started on a worker in one frame is handed over in the next, never "when ready".
    engine::Workers::Get().SetWaitAtHandOver(true);
}

engine::Scene& RuntimeTest::LoadScene(const std::string& name, std::function<void(engine::Scene&)> build) {
    auto& scenes = runtime->GetScenes();
    // A name already in the build list keeps its first builder; a `build` passed with it later is
    // ignored.
    if (scenes.BuildIndexOf(name) < 0) scenes.AddToBuildList(name, build ? build : [](engine::Scene&) {});
    scenes.LoadNow(name);
    runtime->Frame();
    return *scenes.Active();
}

}  // namespace velunor_test
