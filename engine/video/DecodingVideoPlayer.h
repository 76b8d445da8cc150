#pragma once
// auto* player = object->Add<DecodingVideoPlayer>();
// player->SetUrl(path); player->onPrepared.Add([](VideoPlayer& p) { p.Play(); }); player->Prepare();
//
// The runtime's real video player. Prepare opens the source, probes it and decodes its first
// picture in a worker job; later jobs keep a small queue of decoded pictures ahead of the
// playback time. Jobs finish in the workers' hand-over (frame step 4) and the player applies
// them in its per-frame update: the target texture takes the picture that is due, and the
// events fire, always on the main thread. One job at a time touches the decoder.
//
// Sources: a packed clip is the file "videos/<clip name>.mp4" of the shipped resources; an
// address is a file path or an http(s) address. Playback time follows the frame clock; when
// decoding falls behind, pictures that are already late are skipped. The sound goes to the
// platform's audio output (Platform::audioOutput) when there is one.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Workers.h"
#include "engine/ui/VideoPlayer.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

class DecodingVideoPlayer : public VideoPlayer {
public:
    // Decoded pictures kept ahead of the playback time; bounds the memory a video takes.
    static constexpr size_t kQueuedFrames = 4;

    int decoderThreads = 0;  // 0: about half the cores, at most 4

    void Prepare() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPrepared() const override { return state_ == State::Prepared; }
    bool IsPlaying() const override { return playing_; }
    double Time() const override { return time_; }
    double FrameRate() const override { return IsPrepared() ? format_.frameRate : 0; }

    // Of the prepared video.
    const VideoFormat& Format() const { return format_; }
    // Pictures put into the target texture since the source was prepared, the first included.
    int64_t FramesShown() const { return framesShown_; }
    const std::string& LastError() const { return error_; }
    size_t QueuedFrames() const { return queue_.size(); }

protected:
    void OnFrame() override;
    void OnDestroyed() override { Release(); }
    void SourceChanged() override;

private:
    struct Session;
    struct Batch;
    enum class State { Idle, Preparing, Prepared, Failed };

    void Release();
    void Submit(bool open, bool rewind);
    void Apply(Batch batch);
    void Fail(const std::string& error);
    void Show(VideoFrame frame);
    VideoOutput Output() const;
    // Hands the decoded sound to the platform's output while playing.
    void FlushSound();

    State state_ = State::Idle;
    bool playing_ = false, playWhenPrepared_ = false;
    bool atEnd_ = false;        // the decoder has given its last picture
    bool ownsTexture_ = false;  // made by the player at the video's size, so remade per source
    double time_ = 0, endTime_ = 0, lastFrameTime_ = 0;
    int64_t framesShown_ = 0;
    VideoFormat format_;
    std::string error_;
    std::shared_ptr<Session> session_;
    std::shared_ptr<WorkerJob<Batch>> job_;
    std::deque<VideoFrame> queue_;
    std::vector<int16_t> sound_;  // decoded, not yet handed to the output
};

}  // namespace engine
