/*
 * Plays one video per visit to a scene. VideoLoader reads its class-wide fields as soon as it is
 * created, so they must be filled before the scene loads. Preparation, end and error then arrive
 * as player events; the end and an error both go through StopVideo, whose routine covers the
 * picture, turns the screen back and loads the next scene. DownloadedVideoScene only plays the
 * file named in the settings.
 */
#include "media/VideoLoader.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/Texture.h"
#include "engine/ui/RawImage.h"
#include "media/VideoCache.h"
#include "media/VideoOrScene.h"
#include "shell/SettingsKeys.h"

void VideoLoader::OnCreated() {
    auto& screen = GetRuntime().GetScreen();
    screen.SetOrientation(engine::ScreenOrientation::AutoRotation);
    VideoOrScene::LockLandscape(screen);
    engine::VideoPlayer* player = videoPlayer.Get();
    if (player == nullptr) {
        engine::Log::Error("VideoLoader has no video player; close the video to go back");
        return;
    }
    if (isStreaming) {
        player->SetUrl(videoPath);
    } else {
        // The clip "mapa_hd" is fitted whole inside the screen; other clips are fitted to its
        // width.
        const bool map = videoClip && videoClip->name == "mapa_hd";
        player->aspect = map ? engine::VideoAspect::FitInside : engine::VideoAspect::FitHorizontally;
        ClearOutRenderTexture(player->targetTexture);
        player->SetClip(videoClip);
    }
    // The handlers are in place before Prepare, so an event raised during that call is not missed.
    player->onPrepared.Add(Id(), [this](engine::VideoPlayer& vp) { VideoPrepared(vp); });
    player->onEndReached.Add(Id(), [this](engine::VideoPlayer& vp) { EndVideo(vp); });
    player->onError.Add(Id(), [this](engine::VideoPlayer& vp, const std::string& why) { VideoFailed(vp, why); });
    player->Prepare();
}

void VideoLoader::VideoPrepared(engine::VideoPlayer& vp) {
    // LockLandscape left only the two landscape sides allowed, so automatic rotation can flip the
    // picture between them but not turn it to portrait.
    GetRuntime().GetScreen().SetOrientation(engine::ScreenOrientation::AutoRotation);
    vp.Play();
    if (engine::RawImage* cover = blackout.Get()) cover->GetObject().Deactivate();
}

void VideoLoader::EndVideo(engine::VideoPlayer&) { StopVideo(); }

void VideoLoader::StopVideo() { StartRoutine(StoppingVideo()); }

void VideoLoader::VideoFailed(engine::VideoPlayer& vp, const std::string& why) {
    // Rather than a black screen until the user closes it: say why and go back.
    engine::Log::Error("The video cannot be played: " + why);
    // Only a file source has something to move aside; a packed clip has no path.
    if (vp.Source() == engine::VideoSource::Url) MoveAsideDamagedVideo(vp.Url());
    StopVideo();
}

engine::Routine VideoLoader::StoppingVideo() {
    // The cover goes up first and hides the stopped player and the turning screen.
    if (engine::RawImage* cover = blackout.Get()) cover->GetObject().Activate();
    if (engine::VideoPlayer* player = videoPlayer.Get()) player->Stop();
    co_await engine::NextFrame();
    GetRuntime().GetScreen().SetOrientation(engine::ScreenOrientation::Portrait);
    co_await engine::NextFrame();
    // The next scene is laid out for portrait, so wait until the display has really turned.
    // (A condition wait rather than a loop of frame waits, which clang 14 fails to compile here.)
    if (IsLandscape()) co_await engine::Until([this] { return !IsLandscape(); });
    co_await engine::NextFrame();
    // The handle is read again because the player may have gone during the waits.
    if (engine::VideoPlayer* player = videoPlayer.Get()) ClearOutRenderTexture(player->targetTexture);
    const std::string next = isAR ? arScene : mainScene;
    GetRuntime().GetScenes().LoadNow(next);
}

bool VideoLoader::IsLandscape() const {
    const engine::Screen& screen = GetRuntime().GetScreen();
    return screen.Width() > screen.Height();
}

void VideoLoader::ClearOutRenderTexture(const std::shared_ptr<engine::Texture>& renderTexture) {
    if (!renderTexture || renderTexture->width <= 0 || renderTexture->height <= 0) return;
    *renderTexture = engine::Texture::Solid(renderTexture->width, renderTexture->height, 0x00000000);
}

void DownloadedVideoScene::OnCreated() {
    engine::VideoPlayer* video = player.Get();
    if (video == nullptr) return;
    // Added before SetUrl and Play, so a file that fails to open is reported and moved aside.
    video->onError.Add(Id(), [](engine::VideoPlayer& vp, const std::string& why) {
        engine::Log::Error("The downloaded video cannot be played: " + why);
        if (vp.Source() == engine::VideoSource::Url) MoveAsideDamagedVideo(vp.Url());
    });
    video->SetUrl(engine::Settings::Current().ReadText(SettingsKeys::kVideoToLoad));
    video->Play();
}
