// The camera tracker on 720p frames with three reference pictures:
//  - DescribeOnly: OpenCV's ORB detection and description of the frames alone;
//  - Detect: the same frames through the whole search (ORB, matching to each picture,
//    RANSAC homography, solvePnP);
//  - TrackerFromVideo: the tracker reading a 720p video on the runtime's workers, frames
//    handed over to the main thread; frames per second, and the latency from a frame being
//    read to its pose reaching the main thread (counter "latency_ms").
// Compare the frames per second (items_per_second) of one run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "ar/cv/CameraTracker.h"
#include "ar/cv/PlanarDetector.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Workers.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFrames = 24;

struct Setup {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("velunor-arbench-" + std::to_string(getpid()));
    std::unique_ptr<engine::LogCapture> quiet = engine::Log::Capture();
    std::unique_ptr<engine::Runtime> runtime;
    std::shared_ptr<TargetDatabase> three = std::make_shared<TargetDatabase>();
    std::vector<cv::Mat> frames;  // BGR
    std::string video;

    Setup() {
        engine::RuntimeOptions o;
        o.dataFolder = folder;
        runtime = std::make_unique<engine::Runtime>(o);
        auto all = TargetDatabase::Load(runtime->GetResources());
        if (!all) throw std::runtime_error(all.Error());
        for (size_t i = 0; i < 3; ++i) three->pictures.push_back((*all)->pictures[i]);
        const PinholeCamera camera = PinholeCamera::FromFieldOfView(kWidth, kHeight, 60);
        for (int f = 0; f < kFrames; ++f) frames.push_back(Paint(camera, f));
        video = (folder / "walk.avi").string();
        cv::VideoWriter writer(video, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, {kWidth, kHeight});
        for (const cv::Mat& f : frames) writer.write(f);
    }
    ~Setup() {
        runtime.reset();
        std::filesystem::remove_all(folder);
    }

    // Two of the three pictures in view, drifting and turning from frame to frame.
    cv::Mat Paint(const PinholeCamera& camera, int f) {
        cv::Mat frame(kHeight, kWidth, CV_8UC3, cv::Scalar(110, 120, 130));
        cv::GaussianBlur(frame, frame, {0, 0}, 5);
        for (int k = 0; k < 2; ++k) {
            const ReferencePicture& ref = three->pictures[static_cast<size_t>(k)];
            const cv::Mat rgba(ref.picture.height, ref.picture.width, CV_8UC4, const_cast<uint8_t*>(ref.picture.Pixels()));
            cv::Mat picture;
            cv::cvtColor(rgba, picture, cv::COLOR_RGBA2BGR);
            const engine::Quat turn = engine::Quat::AngleAxis(10.0f * k + f, {0, 1, 0}) * engine::Quat::AngleAxis(-90, {1, 0, 0});
            const engine::Vec3 at{-0.13f + 0.26f * k + 0.002f * f, 0.01f * k, 0.5f};
            const float hw = ref.width / 2, hh = ref.Height() / 2;
            const engine::Vec3 local[4] = {{-hw, 0, hh}, {hw, 0, hh}, {hw, 0, -hh}, {-hw, 0, -hh}};
            std::vector<cv::Point2f> from{{0, 0}, {float(picture.cols), 0}, {float(picture.cols), float(picture.rows)}, {0, float(picture.rows)}}, to;
            for (const engine::Vec3& c : local) {
                const cv::Point2d p = camera.Project(at + turn * c);
                to.emplace_back(float(p.x), float(p.y));
            }
            cv::warpPerspective(picture, frame, cv::getPerspectiveTransform(from, to), frame.size(), cv::INTER_LINEAR,
                                cv::BORDER_TRANSPARENT);
        }
        return frame;
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

std::vector<cv::Mat> GrayFrames() {
    std::vector<cv::Mat> out;
    for (const cv::Mat& f : Shared().frames) {
        cv::Mat g;
        cv::cvtColor(f, g, cv::COLOR_BGR2GRAY);
        out.push_back(g);
    }
    return out;
}

void DescribeOnly(benchmark::State& state) {
    PlanarDetector detector(*Shared().three, PinholeCamera::FromFieldOfView(kWidth, kHeight, 60));
    const auto gray = GrayFrames();
    size_t i = 0;
    std::vector<cv::KeyPoint> keys;
    cv::Mat descriptors;
    for (auto _ : state) {
        detector.Describe(gray[i++ % gray.size()], keys, descriptors);
        benchmark::DoNotOptimize(descriptors.data);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DescribeOnly)->Unit(benchmark::kMillisecond);

void Detect(benchmark::State& state) {
    PlanarDetector detector(*Shared().three, PinholeCamera::FromFieldOfView(kWidth, kHeight, 60));
    const auto gray = GrayFrames();
    size_t i = 0, found = 0;
    for (auto _ : state) found += detector.Detect(gray[i++ % gray.size()]).size();
    state.SetItemsProcessed(state.iterations());
    state.counters["pictures_found_per_frame"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(Detect)->Unit(benchmark::kMillisecond);

// One iteration: the runtime's frames until the tracker has handed over one more camera frame.
void TrackerFromVideo(benchmark::State& state) {
    Setup& s = Shared();
    engine::Workers::Get().SetWaitAtHandOver(false);
    auto opened = CameraTracker::Open(s.three, {.source = s.video, .loopVideo = true, .paceVideo = false});
    if (!opened) {
        state.SkipWithError(opened.Error().c_str());
        return;
    }
    CameraTracker& tracker = **opened;
    TrackerUpdate update;
    double latency = 0;
    size_t seen = 0;
    for (auto _ : state) {
        const size_t before = tracker.FramesDelivered();
        while (tracker.FramesDelivered() == before) {
            s.runtime->Frame();
            update = {};
            tracker.Poll(update);
        }
        latency += tracker.LastLatency().count();
        for (const TargetSighting& t : update.sightings) seen += t.tracked;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["latency_ms"] = 1000 * latency / static_cast<double>(state.iterations());
    state.counters["pictures_found_per_frame"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}
BENCHMARK(TrackerFromVideo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
