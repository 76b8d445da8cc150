// velunor [--headless] [--seconds N] [--data-dir DIR]
//
// Starts the app on its first scene. Headless, it runs the frames on real time for the given
// seconds (default 3) and prints the log; the desktop window comes with the desktop shell.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "app/Scenes.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace {

struct Options {
    bool headless = false;
    double seconds = 3;
    std::string dataDir;
};

int Usage(const char* error) {
    if (error) std::fprintf(stderr, "velunor: %s\n", error);
    std::fprintf(stderr, "usage: velunor [--headless] [--seconds N] [--data-dir DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--seconds") {
            const char* v = value();
            char* end = nullptr;
            options.seconds = v ? std::strtod(v, &end) : -1;
            if (!v || *end != 0 || options.seconds < 0) return Usage("--seconds needs a number of seconds");
        } else if (arg == "--data-dir") {
            const char* v = value();
            if (!v) return Usage("--data-dir needs a folder");
            options.dataDir = v;
        } else if (arg == "--help" || arg == "-h") {
            return Usage(nullptr);
        } else {
            return Usage(("unknown option " + std::string(arg)).c_str());
        }
    }
    if (!options.headless) {
        engine::Log::Warning("The desktop window is not built yet; running headless");
    }

    engine::RuntimeOptions runtimeOptions;
    runtimeOptions.dataFolder = engine::DataFolder(options.dataDir);
    engine::Runtime runtime(runtimeOptions);
    engine::Log::Info("Velunor starting; data folder " + runtime.dataFolder().string());
    RegisterScenes(runtime);
    runtime.scenes().LoadNow(0);

    // Frames paced to the screen's frame rate on the real clock.
    using clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::duration<double>(1.0 / runtime.screen().targetFrameRate);
    const auto until = clock::now() + std::chrono::duration<double>(options.seconds);
    std::string lastScene;
    auto next = clock::now();
    while (clock::now() < until) {
        runtime.Frame();
        if (auto* scene = runtime.scenes().Active(); scene && scene->name() != lastScene) {
            lastScene = scene->name();
            engine::Log::Info("<color=green>Scene loaded:</color> <b>" + lastScene + "</b> (frame " +
                              std::to_string(runtime.clock().FrameCount()) + ")");
        }
        next += std::chrono::duration_cast<clock::duration>(frameTime);
        std::this_thread::sleep_until(next);
    }
    engine::Log::Info("Ran " + std::to_string(runtime.clock().FrameCount()) + " frames in " +
                      std::to_string(runtime.clock().Time()).substr(0, 4) + " s of frame time");
    return 0;
}
