/*
 * Plays real video files by decoding on worker threads and showing pictures on the frame clock.
 * Prepare builds a Session and submits a job that opens the decoder and reads one picture; each
 * job returns a Batch, which OnFrame hands to Apply on a later frame. Apply fills the picture
 * queue and the sound buffer, and OnFrame shows what is due and submits the next job when there is
 * room. One job at a time is held in job_, so the decoder is not shared between two. Replacing or
 * dropping session_ marks everything from the old source as stale.
 */
#include "engine/video/DecodingVideoPlayer.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "engine/AudioOutput.h"
#include "engine/Runtime.h"

namespace engine {
namespace {
constexpr double kTimeSlack = 1e-6;  // absorbs the rounding of the clock's sums
}

// What the jobs share with the player. The decoder is touched only by the job running now;
// the player starts the next job only after the last one was handed over.
struct DecodingVideoPlayer::Session {
    std::string source;
    std::string sourceError;  // set instead of `source` when there is nothing to open
    VideoDecoderOptions options;
    std::atomic<bool> cancel{false};
    // Declared after the cancel flag so that it is destroyed first: the options it is opened with
    // point to that flag.
    std::unique_ptr<VideoDecoder> decoder;
};

struct DecodingVideoPlayer::Batch {
    Result<> status;
    bool opened = false;
    VideoFormat format;
    std::vector<VideoFrame> frames;
    bool end = false;  // the last picture is in `frames` or came before
    std::vector<int16_t> sound;
};

void DecodingVideoPlayer::SourceChanged() {
    Stop();
    error_.clear();
}

VideoOutput DecodingVideoPlayer::Output() const {
    // Only a texture given from outside fixes the output size. The player's own one takes the size
    // of its last picture, which must not be forced on the next video.
    if (targetTexture && !ownsTexture_ && targetTexture->width > 0 && targetTexture->height > 0)
        return {targetTexture->width, targetTexture->height, aspect};
    return {0, 0, aspect};
}

void DecodingVideoPlayer::Prepare() {
    // A failed player gets past this check, so Prepare can be called again after an error.
    if (state_ == State::Preparing || state_ == State::Prepared) return;
    Release();
    auto session = std::make_shared<Session>();
    if (source_ == VideoSource::Clip) {
        if (!clip_ || clip_->name.empty()) {
            // Kept for the job to report, so a missing source reaches onError through Apply in a
            // later frame, like a file that fails to open, and not from inside Prepare.
            session->sourceError = "no clip was given to the video player";
        } else if (auto file = GetRuntime().GetResources().Resolve("videos/" + clip_->name + ".mp4")) {
            session->source = file->string();
        } else {
            session->sourceError = "the packed clip \"" + clip_->name + "\" is not among the shipped videos";
        }
    } else if (url_.empty()) {
        session->sourceError = "no address was given to the video player";
    } else {
        session->source = url_.rfind("file://", 0) == 0 ? url_.substr(7) : url_;
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // The core count may be reported as 0, which the clamp turns into 1 thread; 6 cores give 3 and
    // 16 give 4.
    session->options.threads = decoderThreads > 0 ? decoderThreads : std::clamp(cores / 2, 1, 4);
    session->options.cancel = &session->cancel;
    if (const auto& out = GetRuntime().GetPlatform().audioOutput) {
        session->options.audioRate = out->SampleRate();
        session->options.audioChannels = out->Channels();
    }
    session_ = std::move(session);
    state_ = State::Preparing;
    atEnd_ = false;
    time_ = endTime_ = lastFrameTime_ = 0;
    framesShown_ = 0;
    queue_.clear();
    sound_.clear();
    Submit(true, false);
}

void DecodingVideoPlayer::Submit(bool open, bool rewind) {
    // Opening reads one picture, enough to show a still; later jobs fill the free places. With
    // room for 8 and 5 queued, that is 3. The inner min keeps the unsigned subtraction from
    // wrapping.
    const size_t count = open ? 1 : kQueuedFrames - std::min(queue_.size(), kQueuedFrames);
    // The job holds its own reference to the session and a copy of the output settings, so it
    // reads no player field and the decoder outlives a Release in the middle of a job.
    job_ = Workers::Get().Run<Batch>([session = session_, open, rewind, count, output = Output()] {
        Batch batch;
        if (open) {
            if (!session->sourceError.empty()) {
                batch.status = Failure(session->sourceError);
                return batch;
            }
            auto decoder = VideoDecoder::Open(session->source, session->options);
            if (!decoder) {
                batch.status = Failure(decoder.Error());
                return batch;
            }
            session->decoder = std::move(*decoder);
            batch.opened = true;
            batch.format = session->decoder->Format();
        }
        if (rewind) {
            if (auto back = session->decoder->Rewind(); !back) {
                batch.status = back;
                return batch;
            }
        }
        // The flag is polled between pictures, so a canceled job ends early with what it has.
        for (size_t i = 0; i < count && !session->cancel.load(std::memory_order_relaxed); ++i) {
            auto next = session->decoder->Next(output);
            if (!next) {
                batch.status = Failure(next.Error());
                break;
            }
            // Success with an empty value means the end of the video, unlike the failure above.
            if (!*next) {
                batch.end = true;
                break;
            }
            batch.frames.push_back(std::move(**next));
        }
        batch.sound = session->decoder->TakeAudio();
        return batch;
    });
}

void DecodingVideoPlayer::OnFrame() {
    if (job_ && job_->IsDone()) {
        // Moved out first, so job_ is already empty when Apply calls listeners and when the refill
        // at the end looks at it.
        auto job = std::move(job_);
        if (job->HasValue()) {
            // Holding the pointer keeps the old session alive, so a new one cannot get the same
            // address and pass for it in the comparison.
            const auto session = session_;
            Apply(job->Take());
            if (session_ != session) return;  // a listener changed the source or stopped
        }
    }
    if (state_ != State::Prepared) return;
    if (playing_) {
        time_ += GetRuntime().GetClock().DeltaTime();
        // The latest picture that is due; earlier ones that are late are skipped.
        bool due = false;
        VideoFrame frame;
        // At time 0.10 with pictures at 0.033, 0.067, 0.100 and 0.133 queued, three are taken, the
        // one at 0.100 is shown and the last stays.
        while (!queue_.empty() && queue_.front().time <= time_ + kTimeSlack) {
            frame = std::move(queue_.front());
            queue_.pop_front();
            due = true;
        }
        if (due) Show(std::move(frame));
        FlushSound();
        // An empty queue is not enough: the decoder may just be behind, and the last picture must
        // stay up for its full time.
        if (atEnd_ && queue_.empty() && time_ + kTimeSlack >= endTime_) {
            const auto session = session_;
            if (isLooping) {
                time_ = 0;
                atEnd_ = false;
                // No job is running here, as none is started while atEnd_ is set, so the rewind
                // has the decoder to itself.
                Submit(false, true);
            } else {
                playing_ = false;
                time_ = endTime_;
            }
            onEndReached.Invoke(*this);
            if (session_ != session) return;
        }
    }
    // Runs while paused too, so the queue is full by the time playing starts or resumes.
    if (!job_ && !atEnd_ && state_ == State::Prepared && queue_.size() < kQueuedFrames) Submit(false, false);
}

void DecodingVideoPlayer::Apply(Batch batch) {
    if (!batch.status) {
        Fail(batch.status.Error());
        return;
    }
    if (batch.opened) format_ = batch.format;
    sound_.insert(sound_.end(), batch.sound.begin(), batch.sound.end());
    for (VideoFrame& frame : batch.frames) {
        // Remembered across batches, since the end may arrive in a batch without pictures.
        lastFrameTime_ = frame.time;
        queue_.push_back(std::move(frame));
    }
    if (batch.end) {
        atEnd_ = true;
        // The last picture lasts one frame more: at 25 frames per second, one at 9.96 ends at
        // 10.0.
        endTime_ = lastFrameTime_ + (format_.frameRate > 0 ? 1.0 / format_.frameRate : 0);
    }
    if (!batch.opened) return;
    if (queue_.empty()) {
        Fail("the video " + session_->source + " holds no picture");
        return;
    }
    // Set before the listeners run, so a Play called from onPrepared starts at once instead of
    // waiting for a preparation.
    state_ = State::Prepared;
    Show(std::move(queue_.front()));
    queue_.pop_front();
    const auto session = session_;
    onPrepared.Invoke(*this);
    if (session_ != session || state_ != State::Prepared) return;
    if (playWhenPrepared_) {
        playWhenPrepared_ = false;
        playing_ = true;
    }
}

// Replaces the contents of the same Texture object, so whoever shares the pointer sees the new
// picture.
void DecodingVideoPlayer::Show(VideoFrame frame) {
    if (!targetTexture) {
        targetTexture = std::make_shared<Texture>();
        ownsTexture_ = true;
    }
    *targetTexture = std::move(frame.picture);
    ++framesShown_;
}

// Called only while playing, so sound decoded earlier waits in the buffer. Without an output it is
// dropped, which keeps it from piling up.
void DecodingVideoPlayer::FlushSound() {
    if (sound_.empty()) return;
    if (const auto& out = GetRuntime().GetPlatform().audioOutput) out->Queue(sound_.data(), sound_.size());
    sound_.clear();
}

void DecodingVideoPlayer::Play() {
    if (state_ != State::Prepared) {
        // If a preparation is already under way, Prepare returns at once and this flag alone makes
        // Apply start playing.
        playWhenPrepared_ = true;
        Prepare();
        return;
    }
    if (atEnd_ && queue_.empty() && time_ + kTimeSlack >= endTime_ && !job_) {
        // Played again after its end: from the start.
        time_ = 0;
        atEnd_ = false;
        Submit(false, true);
    }
    playing_ = true;
}

void DecodingVideoPlayer::Pause() {
    if (playing_)
        if (const auto& out = GetRuntime().GetPlatform().audioOutput) out->Clear();
    playing_ = false;
}

void DecodingVideoPlayer::Stop() {
    // An idle player leaves the audio output alone, so setting a source on it does not cut off
    // sound that is playing.
    if (state_ != State::Idle) {
        if (const auto& out = GetRuntime().GetPlatform().audioOutput) out->Clear();
    }
    Release();
    state_ = State::Idle;
    playing_ = playWhenPrepared_ = atEnd_ = false;
    time_ = 0;
    queue_.clear();
    sound_.clear();
}

// Listeners are called last, when the state is already reset, so one may set another source or
// prepare again.
void DecodingVideoPlayer::Fail(const std::string& error) {
    error_ = error;
    Release();
    state_ = State::Failed;
    playing_ = playWhenPrepared_ = atEnd_ = false;
    queue_.clear();
    sound_.clear();
    onError.Invoke(*this, error);
}

// Does not wait for a running job: it is told to stop, and its result is never applied because
// job_ is dropped. The session is freed when the last reference to it goes.
void DecodingVideoPlayer::Release() {
    if (session_) session_->cancel = true;
    if (job_) job_->Cancel();
    job_.reset();
    session_.reset();
}

}  // namespace engine
