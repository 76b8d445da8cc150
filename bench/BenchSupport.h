#pragma once
// const auto& folder = bench::ScratchFolder("velunor-newsbench");   // removed at exit
// bench::MenuApp app(true);   // the "Menu" scene loaded and settled on the fixed clock
// bench::InChild(work, seconds, peakMiB);                            // work's peak memory alone
//
// What several benchmark programs need: a scratch folder of the process, the app's menu on a
// runtime of its own, and work measured in a child process.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "app/MenuScene.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "trips/Trip.h"

namespace bench {

// Made on first use (the name counts only then), removed with its contents at exit.
inline const std::filesystem::path& ScratchFolder(const std::string& name) {
    struct Scratch {
        std::filesystem::path path;
        explicit Scratch(const std::string& n) : path(std::filesystem::temp_directory_path() / (n + "-" + std::to_string(getpid()))) {
            std::filesystem::create_directories(path);
        }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Scratch scratch(name);
    return scratch.path;
}

// The "Menu" scene (or, with `menu` false, an empty scene) on a fixed 1/60 s clock, two
// seconds after its start, with the log kept quiet; its data folder goes with it.
struct MenuApp {
    std::filesystem::path folder;
    std::unique_ptr<engine::LogCapture> quiet = engine::Log::Capture();
    std::unique_ptr<engine::Runtime> runtime;
    MenuApp(bool menu, const std::string& name)
        : folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        engine::RuntimeOptions o;
        o.dataFolder = folder;
        o.fixedStep = 1.0 / 60;
        runtime = std::make_unique<engine::Runtime>(o);
        LoadTripAssets(runtime->GetResources());
        runtime->GetScenes().AddToBuildList("Menu", menu ? BuildMenuScene : [](engine::Scene&) {});
        runtime->GetScenes().LoadNow(0);
        runtime->RunFor(2.0);
    }
    ~MenuApp() {
        runtime.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Runs `work` in a forked child whose peak memory starts from its size at the fork; gives
// the seconds taken and the child's peak resident size in MiB.
template <class Work>
bool InChild(Work work, double& seconds, double& peakMiB) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the present size
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakMiB = usage.ru_maxrss / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
