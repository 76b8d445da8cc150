// velunor [--headless [--render]] [--window-scale S] [--seconds N] [--script FILE] [--data-dir DIR]
//         [--platform desktop|android] [--ar-source FILE|/dev/videoN]
//
// Starts the app on its first scene in the desktop window, until the window is closed (or for
// the given seconds). Headless, it draws nothing, runs the frames on real time for the given
// seconds (default 3) and prints the log; with --render it draws offscreen all the same, so
// that scripts can take screenshots. With a script it runs the script's commands on a fixed
// 1/60 s clock instead (see ScriptRunner.h). The AR scene tracks its pictures in the
// --ar-source video or camera, else in the first camera; a script without --ar-source
// tracks with the scripted tracker, for its `track` lines.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "app/ARScenes.h"
#include "app/DesktopScript.h"
#include "app/Scenes.h"
#include "app/ScriptRunner.h"
#include "engine/Barrier.h"
#include "desktop/DesktopShell.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Workers.h"

namespace {

struct Options {
    bool headless = false;
    bool render = false;
    float windowScale = 0.5f;
    bool secondsGiven = false;
    double seconds = 3;
    std::string dataDir;
    std::string script;
    engine::PlatformKind platform = engine::PlatformKind::Desktop;
    std::string arSource;
    bool arSourceGiven = false;
};

int Usage(const char* error) {
    if (error) std::fprintf(stderr, "velunor: %s\n", error);
    std::fprintf(stderr,
                 "usage: velunor [--headless [--render]] [--window-scale S] [--seconds N] [--script FILE] [--data-dir DIR]\n"
                 "       [--platform desktop|android] [--ar-source FILE|/dev/videoN]\n"
                 "keys in the window: Escape or Backspace = back; Shift+drag = two fingers; Ctrl+R = turn the phone;\n"
                 "F12 = screenshot into the data folder\n");
    return 2;
}

int RunApp(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--render") {
            options.render = true;
        } else if (arg == "--window-scale") {
            const char* v = value();
            char* end = nullptr;
            options.windowScale = v ? std::strtof(v, &end) : -1;
            if (!v || *end != 0 || !(options.windowScale > 0.05f && options.windowScale <= 4))
                return Usage("--window-scale needs a number between 0.05 and 4");
        } else if (arg == "--seconds") {
            options.secondsGiven = true;
            const char* v = value();
            char* end = nullptr;
            options.seconds = v ? std::strtod(v, &end) : -1;
            if (!v || *end != 0 || options.seconds < 0) return Usage("--seconds needs a number of seconds");
        } else if (arg == "--data-dir") {
            const char* v = value();
            if (!v) return Usage("--data-dir needs a folder");
            options.dataDir = v;
        } else if (arg == "--script") {
            const char* v = value();
            if (!v) return Usage("--script needs a file");
            options.script = v;
        } else if (arg == "--platform") {
            // The platform's branches (Android plays videos in a scene of their own) can be tried here.
            const char* v = value();
            const auto kind = v ? engine::PlatformKindNamed(v) : std::nullopt;
            if (!kind) return Usage("--platform needs desktop or android");
            options.platform = *kind;
        } else if (arg == "--ar-source") {
            const char* v = value();
            if (!v || !*v) return Usage("--ar-source needs a video file or a camera device");
            options.arSource = v;
            options.arSourceGiven = true;
        } else if (arg == "--help" || arg == "-h") {
            return Usage(nullptr);
        } else {
            return Usage(("unknown option " + std::string(arg)).c_str());
        }
    }
    if (options.render && !options.headless) return Usage("--render goes with --headless (the window always draws)");

    std::ifstream scriptFile;
    if (!options.script.empty()) {
        scriptFile.open(options.script);
        if (!scriptFile) {
            std::fprintf(stderr, "velunor: cannot read the script %s\n", options.script.c_str());
            return 2;
        }
    }

    engine::RuntimeOptions runtimeOptions;
    runtimeOptions.dataFolder = engine::DataFolder(options.dataDir);
    if (!options.script.empty()) {
        runtimeOptions.fixedStep = 1.0 / 60.0;
        // On the fixed clock a worker's result (a picture, a video frame) arrives in the frame
        // after its job began, however fast the frames run, so a script sees the same each run.
        engine::Workers::Get().SetWaitAtHandOver(true);
    }
    engine::Runtime runtime(runtimeOptions);
    runtime.GetPlatform().kind = options.platform;
    engine::Log::Info("Velunor starting; data folder " + runtime.GetDataFolder().string());
    if (options.script.empty() || options.arSourceGiven) UseCameraForAR(options.arSource);

    // The shell opens before the scenes are built, so that layout measures with the real font.
    std::unique_ptr<desktop::DesktopShell> shell;
    if (!options.headless || options.render) {
        std::string error;
        shell = desktop::DesktopShell::Open(runtime, {.visible = !options.headless, .windowScale = options.windowScale}, error);
        if (!shell) {
            std::fprintf(stderr, "velunor: %s\n", error.c_str());
            return 1;
        }
    }
    RegisterScenes(runtime);
    runtime.GetScenes().LoadNow(0);

    if (!options.script.empty()) {
        ScriptRunner runner(runtime, std::cout);
        RegisterScriptFeatures(runner);
        RegisterScreenshot(runner, shell.get());
        const int status = runner.Run(scriptFile, options.script);
        std::cout.flush();
        return status;
    }

    // Frames paced to the screen's frame rate on the real clock: by the display's refresh
    // when swapping waits for it, else by sleeping. A window runs until it is closed.
    using clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::duration<double>(1.0 / runtime.GetScreen().targetFrameRate);
    const bool untilClosed = shell && !options.headless && !options.secondsGiven;
    const auto until = clock::now() + std::chrono::duration<double>(options.seconds);
    std::string lastScene;
    auto next = clock::now();
    const auto started = next;
    while (untilClosed || clock::now() < until) {
        if (shell && shell->IsCloseRequested()) break;
        engine::Barrier([] { return "A frame"; }, [&] {
            runtime.Frame();
            if (auto* scene = runtime.GetScenes().Active(); scene && scene->GetName() != lastScene) {
                lastScene = scene->GetName();
                engine::Log::Info("<color=green>Scene loaded:</color> <b>" + lastScene + "</b> (frame " +
                                  std::to_string(runtime.GetClock().FrameCount()) + ")");
            }
        });
        next += std::chrono::duration_cast<clock::duration>(frameTime);
        // Swaps that return at once (no display refresh to wait for) fall back to sleeping.
        const int64_t frames = runtime.GetClock().FrameCount();
        const bool vsyncPaces = shell && shell->HasVsync() && frames > 0 &&
                                clock::now() - started >= std::chrono::duration_cast<clock::duration>(frameTime * 0.75 * double(frames));
        if (!vsyncPaces) std::this_thread::sleep_until(next);
        if (clock::now() > next + std::chrono::duration_cast<clock::duration>(frameTime * 4)) next = clock::now();
    }
    engine::Log::Info("Ran " + std::to_string(runtime.GetClock().FrameCount()) + " frames in " +
                      std::to_string(runtime.GetClock().Time()).substr(0, 4) + " s of frame time");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A file that reaches the size limit (`ulimit -f`) fails its write with EFBIG, which the
    // settings, the picture cache and downloads handle as a full disk, instead of ending the app.
    std::signal(SIGXFSZ, SIG_IGN);
    // Frames go on after a failure; what start-up or shut-down throws ends the app with a message.
    try {
        return RunApp(argc, argv);
    } catch (...) {
        std::fprintf(stderr, "velunor: stopped: %s\n", engine::CurrentExceptionText().c_str());
        return 1;
    }
}
