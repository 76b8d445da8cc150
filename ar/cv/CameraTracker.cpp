/*
 * Reads and searches video frames on a worker while the main thread collects the results. Open
 * prepares the capture and detector in State and starts the first job. Poll takes a finished job's
 * FrameResult, turns its detections and the misses into sightings, and starts the next job, so at
 * most one frame is in progress. When a job reports the end, Poll starts no other and Ended
 * becomes true.
 */
#include "ar/cv/CameraTracker.h"

#include <algorithm>
#include <map>
#include <thread>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "ar/cv/PlanarDetector.h"
#include "engine/Workers.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// What one job found in one frame.
struct FrameResult {
    // Set when no frame could be read; the other fields then keep their defaults.
    bool ended = false;
    std::vector<Detection> detections;
    std::optional<engine::Texture> picture;
    SteadyClock::time_point readAt;
};

engine::Texture PictureOf(const cv::Mat& bgr) {
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
    // Copies the pixels as one block, which works because cvtColor has just allocated rgba without
    // row gaps. A 640 by 480 frame gives 640 * 480 * 4 = 1,228,800 bytes.
    std::vector<uint8_t> bytes(rgba.data, rgba.data + rgba.total() * rgba.elemSize());
    return engine::Texture::FromRgba(rgba.cols, rgba.rows, std::move(bytes));
}

}  // namespace

// Touched by one job at a time (the next starts after the last is handed over), so the
// capture and the detector need no lock.
struct CameraTracker::State {
    CameraTrackerOptions options;
    cv::VideoCapture capture;
    std::unique_ptr<PlanarDetector> detector;
    bool isFile = false;
    bool ended = false;  // main thread: a file without looping has no more frames
    // In seconds; 0 means the source is read without pacing.
    double framePeriod = 0;
    SteadyClock::time_point nextFrameDue{};
    std::shared_ptr<engine::WorkerJob<FrameResult>> job;
    std::map<std::string, int> misses;  // main thread: frames in a row without each tracked target
    float verticalFov = 60;

    FrameResult ReadAndDetect() {
        FrameResult out;
        if (isFile && options.paceVideo && framePeriod > 0) {
            std::this_thread::sleep_until(nextFrameDue);
            // Moves on by one period, but never to a time already past, so a slow search is not
            // followed by a burst of catch-up frames. At 25 fps a frame due at 1.00 s sets the
            // next to 1.04 s; if the clock already shows 1.10 s, it becomes 1.10 s.
            nextFrameDue = std::max(nextFrameDue + std::chrono::duration_cast<SteadyClock::duration>(
                                                       std::chrono::duration<double>(framePeriod)),
                                    SteadyClock::now());
        }
        cv::Mat frame;
        if (!capture.read(frame) || frame.empty()) {
            // At the end of a looping file, rewinds and reads the first frame within the same job.
            // If either step fails, the source counts as ended, so an unreadable file cannot loop
            // forever.
            if (isFile && options.loopVideo && capture.set(cv::CAP_PROP_POS_FRAMES, 0) && capture.read(frame) &&
                !frame.empty()) {
                // started again
            } else {
                out.ended = true;
                return out;
            }
        }
        out.readAt = SteadyClock::now();
        // The size reported at opening may be a fallback or differ from the real frames, so the
        // detector's camera follows the frame itself.
        if (frame.cols != detector->Camera().width || frame.rows != detector->Camera().height)
            detector->SetCamera(PinholeCamera::FromFieldOfView(frame.cols, frame.rows, options.horizontalFieldOfView));
        // This shares the frame's pixels rather than copying them. Either conversion below
        // allocates a new buffer because the channel count changes, so gray stays single-channel
        // while frame ends up as the BGR that PictureOf expects.
        cv::Mat gray = frame;
        if (frame.channels() == 3) cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
        else if (frame.channels() == 1) cv::cvtColor(frame, frame, cv::COLOR_GRAY2BGR);
        out.detections = detector->Detect(gray);
        if (options.deliverPictures) out.picture = PictureOf(frame);
        return out;
    }
};

engine::Result<std::unique_ptr<CameraTracker>> CameraTracker::Open(std::shared_ptr<const TargetDatabase> database,
                                                                   CameraTrackerOptions options) {
    auto state = std::make_shared<State>();
    state->options = options;
    const std::string& source = options.source;
    const bool device = source.empty() || source.rfind("/dev/video", 0) == 0;
    bool opened = false;
    try {
        if (source.empty()) opened = state->capture.open(0, cv::CAP_V4L2);
        else if (device) opened = state->capture.open(source, cv::CAP_V4L2);
        else {
            // Files only through the video readers: any backend would also probe cameras
            // (gPhoto2, image sequences) for a name that does not open.
            for (int reader : {cv::CAP_FFMPEG, cv::CAP_OPENCV_MJPEG, cv::CAP_GSTREAMER})
                if ((opened = state->capture.open(source, reader))) break;
        }
    } catch (const cv::Exception& e) {
        return engine::Failure("the AR source " + (source.empty() ? std::string("(first camera)") : source) +
                               " cannot be opened: " + e.what());
    }
    if (!opened) {
        if (source.empty()) return engine::Failure("no camera was found; give a video with --ar-source FILE");
        if (device) return engine::Failure("the camera " + source + " cannot be opened; is it connected and free?");
        return engine::Failure("the video " + source + " cannot be opened; check the path and that it is a video file");
    }
    state->isFile = !device;
    state->framePeriod = 0;
    if (state->isFile) {
        const double fps = state->capture.get(cv::CAP_PROP_FPS);
        // An absent or implausible rate leaves the period at 0, which turns pacing off; 25 fps
        // gives 0.04 s.
        if (fps > 0 && fps < 1000) state->framePeriod = 1.0 / fps;
    }
    const int width = static_cast<int>(state->capture.get(cv::CAP_PROP_FRAME_WIDTH));
    const int height = static_cast<int>(state->capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    const PinholeCamera camera = PinholeCamera::FromFieldOfView(width > 0 ? width : 640, height > 0 ? height : 480,
                                                                options.horizontalFieldOfView);
    state->verticalFov = static_cast<float>(camera.VerticalFieldOfView());
    // A null database becomes an empty one, so the tracker still delivers pictures but has nothing
    // to look for.
    state->detector = std::make_unique<PlanarDetector>(database ? *database : TargetDatabase{}, camera);
    state->nextFrameDue = SteadyClock::now();
    auto tracker = std::unique_ptr<CameraTracker>(new CameraTracker(std::move(state)));
    tracker->StartJob();
    return tracker;
}

CameraTracker::CameraTracker(std::shared_ptr<State> state) : state_(std::move(state)) {}

CameraTracker::~CameraTracker() {
    // The job keeps the state alive until it finishes; its value is dropped.
    if (state_->job) state_->job->Cancel();
}

float CameraTracker::FieldOfView() const { return state_->verticalFov; }

bool CameraTracker::Ended() const { return state_->ended; }

void CameraTracker::StartJob() {
    // The job captures the shared state and not `this`, because the tracker may be destroyed while
    // the job still runs.
    std::shared_ptr<State> state = state_;
    state_->job = engine::Workers::Get().Run<FrameResult>([state] { return state->ReadAndDetect(); });
}

void CameraTracker::Poll(TrackerUpdate& update) {
    State& s = *state_;
    // Never waits: while the worker is busy the update is left untouched, which callers read as no
    // change. After the end there is no job, so later polls also stop here.
    if (!s.job || !s.job->IsDone()) return;
    // A job that finished without a value is treated like the end of the source.
    FrameResult result = s.job->HasValue() ? s.job->Take() : FrameResult{.ended = true};
    s.job.reset();
    if (result.ended) {
        s.ended = true;
        // No later frame can count misses, so every target still followed is reported lost now.
        for (auto& [name, missed] : s.misses) update.sightings.push_back({name, false, {}});
        s.misses.clear();
        return;  // nothing more to read
    }
    lastLatency_ = SteadyClock::now() - result.readAt;
    ++framesDelivered_;
    std::map<std::string, bool> seen;
    for (Detection& d : result.detections) {
        if (seen[d.target]) continue;  // one pose per picture and frame
        seen[d.target] = true;
        // Starts following a new target or resets the count of a known one.
        s.misses[d.target] = 0;
        update.sightings.push_back({d.target, true, d.pose});
    }
    for (auto it = s.misses.begin(); it != s.misses.end();) {
        // Only targets absent from this frame are counted. With lostAfterMisses at 3, the count
        // goes 1, 2, 3 and the third missed frame reports the loss; erasing the entry keeps it
        // from being reported again.
        if (!seen.count(it->first) && ++it->second >= s.options.lostAfterMisses) {
            update.sightings.push_back({it->first, false, {}});
            it = s.misses.erase(it);
        } else {
            ++it;
        }
    }
    if (result.picture) update.picture = std::move(result.picture);
    // Comes last, once the previous result has been used up, because the new job takes over the
    // capture and detector.
    StartJob();
}
