#pragma once
// player->SetClip({.name = "mapa_hd", .duration = 12}); player->aspect = VideoAspect::FitInside;
// player->onPrepared.Add([](VideoPlayer& p) { p.Play(); }); player->Prepare();
//
// A video player: a packed clip or an address (a file path or URL), prepare, play, pause and
// stop, the prepared, end-of-clip and error events, the aspect mode, and the texture it draws
// into. A target texture with a size (a render texture) keeps it, and the aspect mode lays
// each picture into it; without one, the player makes a texture of the video's own size.
// HeadlessVideoPlayer plays on the frame clock for tests that need no decoding;
// DecodingVideoPlayer (engine/video) decodes real files.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Texture.h"
#include "engine/ui/Listeners.h"

namespace engine {

struct VideoClip {
    std::string name;
    double duration = 0;   // seconds
    int width = 1920, height = 1080;
};

enum class VideoSource { Clip, Url };
enum class VideoAspect { NoScaling, FitVertically, FitHorizontally, FitInside, FitOutside, Stretch };

class VideoPlayer : public Component {
public:
    VideoAspect aspect = VideoAspect::FitHorizontally;
    std::shared_ptr<Texture> targetTexture;
    bool isLooping = false;
    Listeners<VideoPlayer&> onPrepared, onEndReached;
    // A source that cannot be opened or decoded; the player is then stopped and not prepared.
    Listeners<VideoPlayer&, const std::string&> onError;

    VideoSource Source() const { return source_; }
    const std::optional<VideoClip>& Clip() const { return clip_; }
    const std::string& Url() const { return url_; }
    // Setting a source stops the player and drops what was prepared.
    void SetClip(std::optional<VideoClip> clip);
    void SetUrl(std::string url);

    virtual void Prepare() = 0;
    // Prepares first when needed, then plays.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual bool IsPrepared() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual double Time() const = 0;
    // Of the prepared video; 0 before.
    virtual double FrameRate() const = 0;

protected:
    virtual void SourceChanged() { Stop(); }
    VideoSource source_ = VideoSource::Clip;
    std::optional<VideoClip> clip_;
    std::string url_;
};

class HeadlessVideoPlayer : public VideoPlayer {
public:
    // The length of an address's video, or nothing when it cannot be opened. By default an
    // existing file lasts defaultUrlDuration seconds and anything else fails.
    std::function<std::optional<double>(std::string_view url)> probeUrl;
    double defaultUrlDuration = 10;
    double frameRate = 30;

    void Prepare() override;
    void Play() override;
    void Pause() override { playing_ = false; }
    void Stop() override;
    bool IsPrepared() const override { return prepared_; }
    bool IsPlaying() const override { return playing_; }
    double Time() const override { return time_; }
    double FrameRate() const override { return prepared_ ? frameRate : 0; }
    double Duration() const { return duration_; }

protected:
    void OnFrame() override;

private:
    std::optional<double> Probe() const;
    bool preparing_ = false, prepared_ = false, playing_ = false, playWhenPrepared_ = false;
    double time_ = 0, duration_ = 0;
};

}  // namespace engine
