#pragma once
// auto decoder = VideoDecoder::Open("/data/videos/tour.mp4", {.threads = 2});
// if (!decoder) Log::Warning(decoder.Error());
// auto frame = (*decoder)->Next({.width = 1920, .height = 1080, .aspect = VideoAspect::FitInside});
//
// One video file or http(s) address decoded with FFmpeg into RGBA8 pictures, laid into an
// output of a fixed size by an aspect mode, and its sound into interleaved 16-bit samples.
// It belongs to no thread but is used by one at a time: the player hands it from one worker
// job to the next. Only the cancel flag it was opened with may be set from another thread;
// a blocking open or read then gives up.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Result.h"
#include "engine/Texture.h"
#include "engine/ui/VideoPlayer.h"

namespace engine {

struct VideoFormat {
    int width = 0, height = 0;  // of the pictures in the file
    double frameRate = 0;       // frames per second
    double duration = 0;        // seconds; 0 when the file does not say
    bool hasAudio = false;
};

struct VideoFrame {
    Texture picture;
    double time = 0;  // presentation time, seconds from the first picture
};

// Where pictures go: an output of a fixed size (a render texture), or 0 x 0 for the file's
// own size, in which case the aspect mode does not matter.
struct VideoOutput {
    int width = 0, height = 0;
    VideoAspect aspect = VideoAspect::FitHorizontally;
};

struct VideoDecoderOptions {
    int threads = 0;                          // decoding threads; 0: FFmpeg's choice
    double networkTimeout = 15;               // seconds an address may stall before it fails
    int audioRate = 0, audioChannels = 0;     // the sound wanted, or 0: none is decoded
    const std::atomic<bool>* cancel = nullptr;  // set from any thread: give up
};

class VideoDecoder {
public:
    // `source`: a file path, or an http:// or https:// address. Opens, probes and finds the
    // video stream; no picture is decoded yet.
    static Result<std::unique_ptr<VideoDecoder>> Open(const std::string& source, const VideoDecoderOptions& options = {});
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    const VideoFormat& Format() const;
    // The next picture in presentation order, nothing at the end of the stream, or a failure
    // when the stream cannot be read or its pictures cannot be decoded.
    Result<std::optional<VideoFrame>> Next(const VideoOutput& output);
    // Back to the first picture.
    Result<> Rewind();
    // The sound decoded while reading pictures, interleaved 16-bit samples at the wanted rate
    // and channels; taken out.
    std::vector<int16_t> TakeAudio();

    // Where a picture of `width` x `height` lands in the output and which part of it shows, in
    // output and picture pixels. Public for the tests of the aspect modes.
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;          // the scaled picture, in the output
        int cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;  // its visible part, scaled size
    };
    static Placement Place(int width, int height, const VideoOutput& output);

private:
    struct Impl;
    explicit VideoDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
