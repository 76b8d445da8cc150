// Video: decoding a 1080p H.264 clip to RGBA pictures with the runtime's decoder against
// `ffmpeg -threads N -i FILE -an -pix_fmt rgba -f null -` on the same file with the same
// thread count; the peak memory of a process that plays a short and a long 1080p clip
// through the real player (it must not grow with the clip's length); and, in the Menu scene,
// the time from the media button to the first picture shown for a cached video, with the
// notices' waits taken out. The clips are made on demand by tools/make-clip in a scratch
// folder removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/BenchSupport.h"
#include "app/MenuScene.h"
#include "engine/Runtime.h"
#include "engine/Workers.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiHitTest.h"
#include "engine/ui/UiRect.h"
#include "engine/video/DecodingVideoPlayer.h"
#include "engine/video/VideoDecoder.h"
#include "media/VideoOrScene.h"
#include "net/Config.h"
#include "net/WebAPI.h"
#include "shell/MenuManagment.h"
#include "trips/Trip.h"

namespace fs = std::filesystem;

namespace {

const fs::path& ScratchFolder() { return bench::ScratchFolder("velunor-mediabench"); }

// A 1080p clip of `seconds` at 30 frames a second, made once per length.
fs::path Clip1080(int seconds) {
    static std::map<int, fs::path> made;
    if (auto it = made.find(seconds); it != made.end()) return it->second;
    const fs::path file = ScratchFolder() / ("clip-1080p-" + std::to_string(seconds) + "s.mp4");
    const std::string command = std::string("'") + VELUNOR_MAKE_CLIP + "' '" + file.string() +
                                "' --size 1920x1080 --rate 30 --seconds " + std::to_string(seconds) +
                                " --title 'Velunor 1080p' --crf 23";
    if (std::system(command.c_str()) != 0) return {};
    return made[seconds] = file;
}

constexpr int kDecodeSeconds = 10;  // 300 pictures

void BM_Decode1080p_Runtime(benchmark::State& state) {
    const fs::path clip = Clip1080(kDecodeSeconds);
    if (clip.empty()) return state.SkipWithError("tools/make-clip failed");
    const int threads = static_cast<int>(state.range(0));
    int64_t frames = 0;
    for (auto _ : state) {
        auto decoder = engine::VideoDecoder::Open(clip.string(), {.threads = threads});
        if (!decoder) return state.SkipWithError(decoder.Error().c_str());
        for (;;) {
            auto next = (*decoder)->Next({});
            if (!next) return state.SkipWithError(next.Error().c_str());
            if (!*next) break;
            benchmark::DoNotOptimize((*next)->picture.Pixels());
            ++frames;
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_Decode1080p_FfmpegCommand(benchmark::State& state) {
    const fs::path clip = Clip1080(kDecodeSeconds);
    if (clip.empty()) return state.SkipWithError("tools/make-clip failed");
    const std::string threads = std::to_string(state.range(0));
    double total = 0;
    for (auto _ : state) {
        double seconds = 0, peak = 0;
        auto run = [&] {
            execlp("ffmpeg", "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads", threads.c_str(), "-i",
                   clip.c_str(), "-an", "-pix_fmt", "rgba", "-f", "null", "-", static_cast<char*>(nullptr));
            return false;
        };
        if (!bench::InChild(run, seconds, peak)) return state.SkipWithError("ffmpeg failed");
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["fps"] = kDecodeSeconds * 30.0 * static_cast<double>(state.iterations()) / total;
}

// Plays the clip to its end through the real player, as fast as it decodes.
bool PlayThrough(const fs::path& clip) {
    engine::RuntimeOptions options;
    options.dataFolder = ScratchFolder() / "play";
    options.fixedStep = 1.0 / 30;
    engine::Runtime runtime(options);
    engine::Workers::Get().SetWaitAtHandOver(true);
    runtime.GetScenes().AddToBuildList("Main", [](engine::Scene&) {});
    runtime.GetScenes().LoadNow(0);
    runtime.Frame();
    auto* player = runtime.GetScenes().Active()->CreateRoot("Screen")->Add<engine::DecodingVideoPlayer>();
    player->decoderThreads = 4;
    bool ended = false;
    player->onEndReached.Add([&](engine::VideoPlayer&) { ended = true; });
    player->SetUrl(clip.string());
    player->Play();
    while (!ended && player->LastError().empty()) runtime.Frame();
    return ended;
}

void BM_PlayPeakMemory_1080p(benchmark::State& state) {
    const fs::path clip = Clip1080(static_cast<int>(state.range(0)));
    if (clip.empty()) return state.SkipWithError("tools/make-clip failed");
    double peak = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!bench::InChild([&] { return PlayThrough(clip); }, seconds, peak)) return state.SkipWithError("playing failed");
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MiB"] = peak;
    state.counters["clip_s"] = static_cast<double>(state.range(0));
}

// The Menu scene on the fixed clock: a cached trip video, the media button pressed through
// hit testing, frames run until the surface shows a picture. The frame clock then stands at
// the notices' waits plus the router's own; the wall clock says what the work took.
void BM_MediaButtonToFirstFrame_Cached(benchmark::State& state) {
    const fs::path clip = Clip1080(kDecodeSeconds);
    if (clip.empty()) return state.SkipWithError("tools/make-clip failed");
    double wallMs = 0, clockS = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path data = ScratchFolder() / "menu";
        fs::remove_all(data);
        fs::create_directories(data / "videos");
        fs::copy_file(clip, data / "videos" / "maldivas_love.mp4");
        net::Config config = net::Config::BuildDefaults();
        config.contentOrigin = "http://127.0.0.1:9";
        net::Config::SetCurrent(config);
        engine::RuntimeOptions options;
        options.dataFolder = data;
        options.fixedStep = 1.0 / 60;
        auto runtime = std::make_unique<engine::Runtime>(options);
        engine::Workers::Get().SetWaitAtHandOver(true);
        LoadTripAssets(runtime->GetResources());
        runtime->GetScenes().AddToBuildList("Menu", BuildMenuScene);
        runtime->GetScenes().LoadNow(0);
        runtime->RunFor(2);
        MenuManagment* manager = MenuManagment::instance.Get();
        VideoOrScene* router = manager->VideoOrScene.Get();
        manager->OpenTripMenuFromMain(runtime->GetResources().FindAsset<Trip>("Maldivas"));
        runtime->RunFor(1);
        engine::Object* button = runtime->GetScenes().Active()->FindPath("Canvas/TripView/MediaButton");
        const engine::UiBox box = engine::RectOf(*button)->WorldRect();
        const engine::Vec2 centre{box.x + box.width / 2, box.y + box.height / 2};
        runtime->GetInput().Queue({.id = 0, .position = centre, .phase = engine::TouchPhase::Began});
        runtime->Frame();
        auto* player = dynamic_cast<engine::DecodingVideoPlayer*>(router->videoPlayer.Get());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double pressed = runtime->GetClock().Time();
        runtime->GetInput().Queue({.id = 0, .position = centre, .phase = engine::TouchPhase::Ended});
        while (!(router->rawImage->GetObject().IsActiveInTree() && player->FramesShown() > 0)) {
            runtime->Frame();
            if (runtime->GetClock().Time() - pressed > 30) return state.SkipWithError("no picture within 30 s");
        }
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        clockS += runtime->GetClock().Time() - pressed;
        state.PauseTiming();
        runtime.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    // The sound and turn notices take 5 s of the 5.7 s to 6.2 s the path waits on its timers.
    state.counters["work_ms"] = wallMs / n;
    state.counters["clock_s"] = clockS / n;
    state.counters["clock_without_notices_s"] = clockS / n - 5.0;
}

}  // namespace

BENCHMARK(BM_Decode1080p_Runtime)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Decode1080p_FfmpegCommand)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_PlayPeakMemory_1080p)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_MediaButtonToFirstFrame_Cached)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
