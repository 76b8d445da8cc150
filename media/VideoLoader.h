#pragma once
// VideoLoader::videoPath = path; VideoLoader::isStreaming = true; VideoLoader::isAR = false;
// runtime.GetScenes().LoadNow("VideoScene");   // the router's hand-over, then the scene plays it
//
// VideoLoader runs the full-screen scene "VideoScene": it turns the screen to landscape,
// plays the clip or the file the router handed over in its four class-wide fields, and when
// the video ends or the user closes it, turns back to portrait and loads the scene the user
// came from. DownloadedVideoScene plays the downloaded file stored under "VideoToLoad" in a
// 3D scene such as "UnderWater".
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/VideoPlayer.h"

namespace engine {
class RawImage;
struct Texture;
}  // namespace engine

class VideoLoader : public engine::Component {
public:
    // The hand-over record: outlives scene changes; written only by the router.
    static inline bool isStreaming = false;
    static inline bool isAR = false;
    static inline std::optional<engine::VideoClip> videoClip;
    static inline std::string videoPath;

    engine::Handle<engine::VideoPlayer> videoPlayer;
    std::string arScene;
    std::string mainScene;
    engine::Handle<engine::RawImage> rawImage;
    engine::Handle<engine::RawImage> blackout;

    void VideoPrepared(engine::VideoPlayer& vp);
    void EndVideo(engine::VideoPlayer& vp);
    void StopVideo();
    engine::Routine StoppingVideo();
    // Fills the texture with transparent black. The runtime has no render targets to switch:
    // a render texture is the texture the player fills.
    static void ClearOutRenderTexture(const std::shared_ptr<engine::Texture>& renderTexture);

protected:
    void OnCreated() override;

private:
    void VideoFailed(engine::VideoPlayer& vp, const std::string& why);
    bool IsLandscape() const;
};

class DownloadedVideoScene : public engine::Component {
public:
    engine::Handle<engine::VideoPlayer> player;

protected:
    void OnCreated() override;
};
