#pragma once
// auto tracker = CameraTracker::Open(database, {.source = "/dev/video0"});
// if (!tracker) Log::Warning(tracker.Error());   // says why: no camera, a file that does not open
//
// The tracker that looks: frames from a camera (V4L2 through OpenCV) or from a video file,
// each read and searched for the reference pictures by a job on the runtime's workers, one
// frame at a time. Poses reach the main thread in the workers' hand-over of a later frame;
// Poll then reports the targets found, followed and lost, and the frame as a picture. A
// target is lost after `lostAfterMisses` frames in a row without it.
#include <chrono>
#include <memory>
#include <string>

#include "ar/TargetDatabase.h"
#include "ar/Tracker.h"
#include "engine/Result.h"

struct CameraTrackerOptions {
    // A video file, a device ("/dev/video2"), or empty for the first camera.
    std::string source;
    double horizontalFieldOfView = 60;  // of the camera, degrees
    int lostAfterMisses = 3;
    bool loopVideo = true;        // a file starts again at its end
    bool paceVideo = true;        // a file is read at its own frame rate, not as fast as possible
    bool deliverPictures = true;  // hand each frame over as a picture for the backdrop
};

class CameraTracker final : public Tracker {
public:
    static engine::Result<std::unique_ptr<CameraTracker>> Open(std::shared_ptr<const TargetDatabase> database,
                                                               CameraTrackerOptions options = {});
    ~CameraTracker() override;

    void Poll(TrackerUpdate& update) override;
    const char* Kind() const override { return "camera"; }
    float FieldOfView() const override;

    // How long the newest delivered frame took from being read to reaching the main thread.
    std::chrono::duration<double> LastLatency() const { return lastLatency_; }
    size_t FramesDelivered() const { return framesDelivered_; }
    // True once a file without looping has no more frames.
    bool Ended() const;

private:
    struct State;
    explicit CameraTracker(std::shared_ptr<State> state);
    void StartJob();

    std::shared_ptr<State> state_;
    std::chrono::duration<double> lastLatency_{0};
    size_t framesDelivered_ = 0;
};
