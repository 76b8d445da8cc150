/*
 * Stores a player's source and, for the headless player, acts out playback with flags and the
 * frame clock, decoding nothing. Prepare only raises a flag; the next OnFrame probes the source
 * and reports an error or a prepared video. Later frames advance the time until the duration is
 * reached.
 */
#include "engine/ui/VideoPlayer.h"

#include <filesystem>

#include "engine/Runtime.h"

namespace engine {

void VideoPlayer::SetClip(std::optional<VideoClip> clip) {
    source_ = VideoSource::Clip;
    clip_ = std::move(clip);
    SourceChanged();
}

void VideoPlayer::SetUrl(std::string url) {
    source_ = VideoSource::Url;
    url_ = std::move(url);
    SourceChanged();
}

std::optional<double> HeadlessVideoPlayer::Probe() const {
    if (source_ == VideoSource::Clip) {
        // A clip without a positive duration counts as one that cannot be opened.
        if (clip_ && clip_->duration > 0) return clip_->duration;
        return std::nullopt;
    }
    if (url_.empty()) return std::nullopt;
    if (probeUrl) return probeUrl(url_);
    std::error_code ec;
    if (std::filesystem::is_regular_file(url_, ec)) return defaultUrlDuration;
    return std::nullopt;
}

void HeadlessVideoPlayer::Prepare() {
    if (prepared_ || preparing_) return;
    preparing_ = true;
}

void HeadlessVideoPlayer::Play() {
    if (prepared_) { playing_ = true; return; }
    playWhenPrepared_ = true;
    Prepare();
}

void HeadlessVideoPlayer::Stop() {
    playing_ = playWhenPrepared_ = preparing_ = prepared_ = false;
    time_ = 0;
}

void HeadlessVideoPlayer::OnFrame() {
    if (preparing_) {
        // Prepared in the frame after the request; a source that cannot be opened never is.
        const std::optional<double> length = Probe();
        if (!length) {
            // Cleared before the listeners run, so one that calls Prepare or Play starts a new
            // attempt.
            preparing_ = playWhenPrepared_ = false;
            const std::string what = source_ == VideoSource::Clip ? "the clip " + (clip_ ? clip_->name : std::string("(none)"))
                                                                  : "the video " + url_;
            onError.Invoke(*this, what + " cannot be opened");
            return;
        }
        preparing_ = false;
        prepared_ = true;
        duration_ = *length;
        if (!targetTexture) {
            const int w = clip_ && source_ == VideoSource::Clip ? clip_->width : 1920;
            const int h = clip_ && source_ == VideoSource::Clip ? clip_->height : 1080;
            targetTexture = std::make_shared<Texture>(Texture::Solid(w, h, 0x000000FF));
        }
        onPrepared.Invoke(*this);
        // Checked again because a listener may have called Stop, which clears both flags.
        if (playWhenPrepared_ && prepared_) { playWhenPrepared_ = false; playing_ = true; }
        return;
    }
    if (!playing_) return;
    time_ += GetRuntime().GetClock().DeltaTime();
    if (time_ < duration_ - 1e-9) return;
    // The overshoot is dropped: at a duration of 10, a time of 10.02 restarts at 0, not 0.02.
    if (isLooping) time_ = 0;
    else { time_ = duration_; playing_ = false; }
    onEndReached.Invoke(*this);
}

}  // namespace engine
