/*
 * Routes a media name to a packed clip, a downloaded file or a 3D scene. Names ending in "mp4" are
 * looked up among the packed clips first and go to the downloader when not found; the downloader
 * uses a file already on disk or fetches it, then plays it or loads the scene that needs it.
 * Routines that lead to playback are listed in playPaths_, so that closing the video can end them.
 * The flag playingVideo spans notices, playback and closing, while isDownloading decides whether
 * closing must also stop a transfer.
 */
#include "media/VideoOrScene.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/UsageEvents.h"
#include "engine/Utf16.h"
#include "engine/ui/AnimationController.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "media/ProgressBar.h"
#include "media/SafeArea.h"
#include "media/VideoCache.h"
#include "media/VideoLoader.h"
#include "net/WebAPI.h"
#include "net/WebRequest.h"
#include "shell/MenuBasic.h"
#include "shell/MenuManagment.h"
#include "shell/PopUp.h"
#include "shell/SettingsKeys.h"

using engine::Milliseconds;
using engine::ScreenOrientation;

namespace {

void Show(const engine::Handle<engine::Object>& o) {
    if (engine::Object* object = o.Get()) object->Activate();
}
void Hide(const engine::Handle<engine::Object>& o) {
    if (engine::Object* object = o.Get()) object->Deactivate();
}
template <class T>
void ShowObjectOf(const engine::Handle<T>& c) {
    if (T* component = c.Get()) component->GetObject().Activate();
}
template <class T>
void HideObjectOf(const engine::Handle<T>& c) {
    if (T* component = c.Get()) component->GetObject().Deactivate();
}

}  // namespace

// --- creation and classification ----------------------------------------------------

void VideoOrScene::OnCreated() {
    auto& screen = GetRuntime().GetScreen();
    screen.sleepTimeout = 0;  // never sleep
    screen.targetFrameRate = 60;
    engine::Log::Info(engine::FormatGeneral(engine::AudioSource::globalVolume, GetRuntime().GetPlatform().locale));
    popUp = GetRuntime().GetScenes().FindFirstActive<PopUp>();
    // Clips are keyed by their name without an extension, the form IEPlayVideo looks up. When two
    // share a name, the first one stays, since emplace does not overwrite.
    for (const engine::VideoClip& clip : videos)
        if (!clip.name.empty()) dictionaryVideo.emplace(clip.name, clip);
    if (engine::VideoPlayer* player = videoPlayer.Get()) {
        player->onEndReached.Add(Id(), [this](engine::VideoPlayer& vp) { CheckOver(vp); });
        player->onError.Add(Id(), [this](engine::VideoPlayer& vp, const std::string& why) { OnPlayerError(vp, why); });
    }
}

void VideoOrScene::CheckText(const std::string& name, const std::string& _tripName) {
    // The last three characters decide: "reef.mp4" gives "mp4" and is a video, while "UnderWater"
    // gives "ter" and counts as a 3D scene. The comparison is case-sensitive.
    substr = engine::Utf16Suffix(name, 3);
    videoName = name;
    tripName = _tripName;
    if (substr != "mp4") {
        engine::Settings::Current().WriteText(SettingsKeys::kObjName, name);
        if (engine::Image* image = buttonImage.Get()) image->sprite = threeDSprite;
        if (engine::Text* caption = textButton.Get()) caption->text = "3D";
    } else {
        if (engine::Image* image = buttonImage.Get()) image->sprite = videoSprite;
        if (engine::Text* caption = textButton.Get()) caption->text = "VIDEO";
    }
}

// --- dispatch and scene loading ------------------------------------------------------

void VideoOrScene::Play() {
    showSite = true;
    // Worked out again because PlayDirectVideo changes videoName without going through CheckText.
    substr = engine::Utf16Suffix(videoName, 3);
    if (substr == "mp4") {
        AddPlayPath(StartRoutine(IEPlayVideo()));
    } else if (videoName != "UnderWater") {
        StartRoutine(LoadSceneRoutine(videoName));
    } else {
        // This scene plays a downloaded video: the file comes first.
        RedirectToVideoDownloader("maldivas_love.mp4", "UnderWater");
    }
}

void VideoOrScene::LockLandscape(engine::Screen& screen) {
    screen.allowLandscapeLeft = true;
    screen.allowLandscapeRight = true;
    screen.allowPortrait = false;
    screen.allowPortraitUpsideDown = false;
    screen.SetOrientation(screen.physical == engine::DeviceOrientation::LandscapeLeft ? ScreenOrientation::LandscapeLeft
                                                                                      : ScreenOrientation::LandscapeRight);
}

// The name is taken by value because the routine outlives the call that started it. The notices
// and pauses add up to 5.3 seconds (0.1 + 2 + 3 + 0.2) before loading begins.
engine::Routine VideoOrScene::LoadSceneRoutine(std::string videoName) {
    Show(blackbgImage);
    Show(Blackout);
    co_await engine::Seconds(0.1);
    Show(audioInfo);
    co_await engine::Seconds(2);
    Hide(audioInfo);
    Show(rotateInfo);
    co_await engine::Seconds(3);
    Hide(rotateInfo);
    Show(fakeLoading);
    LockLandscape(GetRuntime().GetScreen());
    co_await engine::Seconds(0.2);
    // An unknown scene is logged by the scene manager; the covers stay.
    auto load = GetRuntime().GetScenes().LoadInBackground(videoName);
    if (load) co_await engine::WaitFor(load);
}

void VideoOrScene::RedirectToScene(const std::string& SceneToLoad) {
    LockLandscape(GetRuntime().GetScreen());
    // The name must be taken while the present scene is still the active one, before the load
    // begins.
    if (engine::Scene* active = GetRuntime().GetScenes().Active()) MenuBasic::lastScene = active->GetName();
    Show(Blackout);
    StartRoutine(LoadSceneRoutine(SceneToLoad));
}

void VideoOrScene::OpenAR() {
    // IEOpenScene sets this flag, so further presses while the AR scene loads in the background do
    // not start a second load.
    if (changeScene) return;
    StartRoutine(IEOpenScene());
}

engine::Routine VideoOrScene::IEOpenScene() {
    changeScene = true;
    if (MenuManagment* manager = MenuManagment::instance.Get()) Show(manager->fakeLoading);
    engine::UsageEvents::Current().Send("Open_AR");
    auto load = GetRuntime().GetScenes().LoadInBackground("AR");
    if (load) co_await engine::WaitFor(load);
}

// --- AR routing and the orientation notices ------------------------------------------

engine::RoutineId VideoOrScene::Launch(engine::Routine task) {
    // Runs on the scheduler under the router's id rather than through StartRoutine, which gives
    // the asynchronous operations their own lifetime rule.
    return GetRuntime().GetScheduler().StartAsync(Id(), std::move(task));
}

// The first argument that is set wins, in the order download, clip, object, scene. A download
// takes SceneToLoad along: with a scene name the file is stored for that scene, without one it is
// played here. The branches that go through the downloader or only load a scene return an empty
// id.
engine::RoutineId VideoOrScene::RedirectAR(std::optional<engine::VideoClip> VideoToActivate, bool Popup,
                                           engine::Handle<engine::Object> ObjectToActivate, std::string SceneToLoad,
                                           std::string videoToDownload) {
    if (!videoToDownload.empty()) {
        playingVideo = true;
        RedirectToVideoDownloader(videoToDownload, SceneToLoad);
        return {};
    }
    if (VideoToActivate) {
        playingVideo = true;
        const engine::RoutineId task = Launch(NoticesThenVideo(std::move(*VideoToActivate)));
        AddPlayPath(task);
        return task;
    }
    if (ObjectToActivate) return Launch(NoticesThenObject(std::move(ObjectToActivate)));
    if (!SceneToLoad.empty()) RedirectToScene(SceneToLoad);
    return {};
}

// Playback starts only after the notices have run their full 5 seconds. The clip is owned by the
// routine, so the caller's copy may go away meanwhile.
engine::Routine VideoOrScene::NoticesThenVideo(engine::VideoClip clip) {
    co_await SetOrientationTask(true);
    co_await RedirectToVideoTask(std::move(clip));
}

engine::Routine VideoOrScene::NoticesThenObject(engine::Handle<engine::Object> object) {
    co_await SetOrientationTask(true);
    co_await RedirectToObjectTask(std::move(object));
}

engine::RoutineId VideoOrScene::SetOrientation(bool ShowNotification) { return Launch(SetOrientationTask(ShowNotification)); }

// Without a notification this only allows automatic rotation and ends at once. With one it takes 5
// seconds (2 + 2 + 1), and the landscape lock comes a second before the turn notice goes, so the
// screen turns behind the cover.
engine::Routine VideoOrScene::SetOrientationTask(bool ShowNotification) {
    auto& screen = GetRuntime().GetScreen();
    screen.SetOrientation(ScreenOrientation::AutoRotation);
    if (!ShowNotification) co_return;
    Show(Blackout);
    Show(audioInfo);
    co_await Milliseconds(2000);
    Hide(audioInfo);
    Show(rotateInfo);
    co_await Milliseconds(2000);
    LockLandscape(screen);
    co_await Milliseconds(1000);
    Hide(rotateInfo);
    Hide(Blackout);
}

engine::RoutineId VideoOrScene::RedirectToObject(engine::Handle<engine::Object> ObjectToEnable) {
    return Launch(RedirectToObjectTask(std::move(ObjectToEnable)));
}

// Has no wait of its own; it is a routine so that NoticesThenObject can await it after the
// notices.
engine::Routine VideoOrScene::RedirectToObjectTask(engine::Handle<engine::Object> ObjectToEnable) {
    if (engine::Object* object = ObjectToEnable.Get()) object->Activate();
    co_return;
}

// --- video routing ---------------------------------------------------------------------

void VideoOrScene::PlayDirectVideo(const std::string& _videoName) {
    // An empty name shows the notice and leaves videoName, showSite and playingVideo as they were.
    if (_videoName.empty()) {
        if (PopUp* notice = popUp.Get()) Show(notice->FakePopUp);
        return;
    }
    showSite = false;
    videoName = _videoName;
    playingVideo = true;
    if (MenuManagment* manager = MenuManagment::instance.Get()) manager->videoFromMainMenu = _videoName == "mapa.mp4";
    AddPlayPath(StartRoutine(IEPlayVideo()));
}

// Finished ids are dropped on each addition, so the list does not grow with every video played. An
// empty id means that nothing is running and is not kept.
void VideoOrScene::AddPlayPath(engine::RoutineId id) {
    if (!id) return;
    auto& scheduler = GetRuntime().GetScheduler();
    std::erase_if(playPaths_, [&](engine::RoutineId p) { return !scheduler.IsRunning(p); });
    playPaths_.push_back(id);
}

void VideoOrScene::HandOverToVideoScene(const std::optional<engine::VideoClip>& clip, const std::string* path, bool ar) {
    // A value not written keeps what it held before.
    if (clip) VideoLoader::videoClip = clip;
    // The text is copied, so the pointer needs to be valid only during this call. A path also
    // marks the hand-over as a file; a null pointer marks it as a clip.
    if (path) VideoLoader::videoPath = *path;
    VideoLoader::isStreaming = path != nullptr;
    VideoLoader::isAR = ar;
    // Comes last, because VideoLoader reads the fields when the new scene creates it.
    GetRuntime().GetScenes().LoadNow("VideoScene");
}

engine::Routine VideoOrScene::IEPlayVideo() {
    Show(blackbgImage);
    Show(Blackout);
    const size_t length = engine::Utf16Length(videoName);
    // Cuts the four characters of ".mp4": "mapa.mp4" has length 8 and gives "mapa". A name shorter
    // than four gives an empty key, which OnCreated never adds, so it counts as not packed.
    const std::string newVideoName = engine::Utf16Prefix(videoName, length >= 4 ? length - 4 : 0);
    const auto packed = dictionaryVideo.find(newVideoName);
    const bool found = packed != dictionaryVideo.end();
    engine::Log::Info(std::string("Video contem no dicionario: ") + (found ? "True" : "False"));
    if (!found) {
        // The download plays the file through RedirectToVideo once it is whole.
        RedirectToVideoDownloader(videoName, "");
        co_return;
    }
    // A copy, so the waits below do not depend on the map entry staying in place.
    const engine::VideoClip clip = packed->second;
    engine::VideoPlayer* player = videoPlayer.Get();
    if (player) player->Stop();
    engine::Log::Info("Starting Video: " + clip.name);
    playingVideo = true;
    if (player) player->SetClip(clip);
    Show(audioInfo);
    co_await engine::Seconds(2);
    Hide(audioInfo);
    Show(rotateInfo);
    co_await engine::Seconds(2);
    auto& screen = GetRuntime().GetScreen();
    screen.SetOrientation(ScreenOrientation::AutoRotation);
    LockLandscape(screen);
    // On Android the other scene does the playing, so this routine ends before preparing its own
    // player.
    if (GetRuntime().GetPlatform().IsAndroid()) {
        HandOverToVideoScene(clip, nullptr, false);
        co_return;
    }
    // The player is looked up again after each wait, since its object may have been destroyed in
    // the meantime.
    if (!(player = videoPlayer.Get())) co_return;
    player->Prepare();
    engine::UsageEvents::Current().Send("Video_" + tripName);
    while (!((player = videoPlayer.Get()) && player->IsPrepared())) co_await engine::NextFrame();
    co_await engine::EndOfFrame();
    screen.SetOrientation(ScreenOrientation::AutoRotation);
    if ((player = videoPlayer.Get())) player->Play();
    co_await engine::NextFrame();
    Hide(rotateInfo);
    Hide(Blackout);
    ShowObjectOf(rawImage);
}

engine::RoutineId VideoOrScene::RedirectToVideo(const std::string& videoPath) {
    // Under way from here, as a packed clip is: during the notices the close control shows
    // and the back key leaves the menu beneath alone.
    playingVideo = true;
    const engine::RoutineId task = Launch(RedirectToVideoTask(videoPath));
    AddPlayPath(task);
    return task;
}

// Holds its own copy of the path, which stays valid through the notices and while its address is
// handed over below.
engine::Routine VideoOrScene::RedirectToVideoTask(std::string videoPath) {
    co_await SetOrientationTask(true);
    if (GetRuntime().GetPlatform().IsAndroid()) {
        HandOverToVideoScene(std::nullopt, &videoPath, AR);
        co_return;
    }
    // SetOrientationTask took Blackout away at its end, so it is put back to hide the player while
    // it prepares.
    Show(Blackout);
    Show(blackbgImage);
    if (engine::VideoPlayer* player = videoPlayer.Get()) player->Stop();
    co_await Milliseconds(500);
    engine::Log::Info("Trying to open video on path: " + videoPath);
    engine::VideoPlayer* player = videoPlayer.Get();
    if (!player) co_return;
    player->GetObject().Activate();
    playingVideo = true;
    // Drops a clip left from an earlier play before the file becomes the source.
    player->SetClip(std::nullopt);
    player->SetUrl(videoPath);
    player->Prepare();
    while (!((player = videoPlayer.Get()) && player->IsPrepared())) co_await Milliseconds(500);
    co_await Milliseconds(100);
    if ((player = videoPlayer.Get())) player->Play();
    co_await Milliseconds(100);
    // Only the front cover goes; blackbgImage stays behind the picture until IEStopVideo hides it.
    Hide(Blackout);
    ShowObjectOf(rawImage);
    co_await Milliseconds(1000);
}

// Shows no notices, unlike the overload for a file; RedirectAR puts them in front through
// NoticesThenVideo.
engine::RoutineId VideoOrScene::RedirectToVideo(const engine::VideoClip& VideoToPlay) {
    const engine::RoutineId task = Launch(RedirectToVideoTask(VideoToPlay));
    AddPlayPath(task);
    return task;
}

engine::Routine VideoOrScene::RedirectToVideoTask(engine::VideoClip VideoToPlay) {
    if (GetRuntime().GetPlatform().IsAndroid()) {
        HandOverToVideoScene(VideoToPlay, nullptr, AR);
        co_return;
    }
    engine::Log::Info("Starting video: " + VideoToPlay.name);
    Show(Blackout);
    Show(blackbgImage);
    playingVideo = true;
    engine::VideoPlayer* player = videoPlayer.Get();
    if (!player) co_return;
    player->SetClip(VideoToPlay);
    player->Prepare();
    while (!((player = videoPlayer.Get()) && player->IsPrepared())) co_await Milliseconds(500);
    co_await Milliseconds(100);
    if ((player = videoPlayer.Get())) player->Play();
    co_await Milliseconds(500);
    Hide(Blackout);
    // Fitted as in VideoLoader, so the map clip looks the same in both places.
    if ((player = videoPlayer.Get()))
        player->aspect = VideoToPlay.name == "mapa_hd" ? engine::VideoAspect::FitInside : engine::VideoAspect::FitHorizontally;
    ShowObjectOf(rawImage);
    co_await Milliseconds(1000);
    engine::UsageEvents::Current().Send("Video_" + VideoToPlay.name);
}

void VideoOrScene::StopVideo() {
    // Waiting paths end first, so none of them can start the player again while IEStopVideo is
    // closing it.
    EndPlayPaths();
    if (isDownloading) StopDownload();
    StartRoutine(IEStopVideo());
}

void VideoOrScene::EndPlayPaths() {
    // A path still waiting for its player or its delays must not start playback after the
    // user closed it, nor show the picture of a clip already over.
    auto& scheduler = GetRuntime().GetScheduler();
    bool ended = false;
    // The list is emptied before the loop, so stopping a path cannot disturb the iteration. Stop
    // is called for each id, and `ended` records whether at least one was still running.
    for (engine::RoutineId id : std::exchange(playPaths_, {})) {
        ended = ended || scheduler.IsRunning(id);
        scheduler.Stop(id);
    }
    // The notices of an ended path would otherwise stay over the menu.
    if (ended) {
        Hide(audioInfo);
        Hide(rotateInfo);
    }
}

// Reached when a clip plays to its end. Paths are ended here too, because one may still be in its
// last delays and would show rawImage again.
void VideoOrScene::CheckOver(engine::VideoPlayer&) {
    EndPlayPaths();
    StartRoutine(IEStopVideo());
}

void VideoOrScene::OnPlayerError(engine::VideoPlayer& vp, const std::string& why) {
    engine::Log::Error("The video cannot be played: " + why);
    // A cached file that does not open is downloaded again next time.
    if (vp.Source() == engine::VideoSource::Url) MoveAsideDamagedVideo(vp.Url());
    // When nothing is playing there is no picture or cover to take down, so the screen is left as
    // it is.
    if (playingVideo) StopVideo();
}

// Closes the video behind the cover: pause, let the site popup slide out for 0.2 seconds, stop,
// return to portrait, then uncover a frame later.
engine::Routine VideoOrScene::IEStopVideo() {
    if (!AR)
        if (SafeArea* panel = GetObject().FindInChildren<SafeArea>(true)) panel->GetObject().Activate();
    if (engine::VideoPlayer* player = videoPlayer.Get()) player->Pause();
    playingVideo = false;
    Show(Blackout);
    co_await engine::NextFrame();
    if (engine::AnimationController* animation = animaPopUpSite.Get()) animation->Play("HidePop-Site");
    co_await engine::Seconds(0.2);
    if (engine::VideoPlayer* player = videoPlayer.Get()) player->Stop();
    HideObjectOf(rawImage);
    Hide(popUpInfoSite);
    auto& screen = GetRuntime().GetScreen();
    // Undoes LockLandscape. The allowed sides stay set on the screen, so turning to portrait alone
    // would leave the landscape sides enabled for later automatic rotation.
    screen.allowPortrait = true;
    screen.allowPortraitUpsideDown = true;
    screen.allowLandscapeLeft = false;
    screen.allowLandscapeRight = false;
    screen.SetOrientation(ScreenOrientation::Portrait);
    co_await engine::NextFrame();
    Hide(blackbgImage);
    Hide(Blackout);
    playingVideo = false;
}

// --- download and cache ------------------------------------------------------------------

void VideoOrScene::RedirectToVideoDownloader(const std::string& videoToDownload, const std::string& SceneToLoad) {
    engine::Log::Info("Initializing download...");
    Show(Blackout);
    Show(blackbgImage);
    net::WebAPI* api = net::WebAPI::Instance();
    // A name that is not one plain file name never reaches the file system: the web service
    // refuses it, and the panel says the download failed.
    const bool plain = net::IsSafeFileName(videoToDownload);
    // For a refused name this is just the folder, and the lookup below is skipped.
    const std::filesystem::path path = net::WebAPI::VideosFolderIn(GetRuntime()) / (plain ? videoToDownload : "");
    if (plain) {
        engine::Log::Info("Checking if video is downloaded on path: " + path.string());
        std::error_code ec;
        // With an error code the check does not throw; a path that cannot be examined counts as
        // not downloaded.
        if (std::filesystem::is_regular_file(path, ec)) {
            if (SceneToLoad.empty()) {
                RedirectToVideo(path.string());
            } else {
                // Stored before the scene is loaded, because DownloadedVideoScene reads this
                // setting when it is created.
                engine::Settings::Current().WriteText(SettingsKeys::kVideoToLoad, path.string());
                RedirectToScene(SceneToLoad);
            }
            return;
        }
    } else {
        engine::Log::Warning("The video name \"" + videoToDownload + "\" is not a plain file name");
    }
    // Set before the request, so that closing the video from here on also stops the transfer.
    isDownloading = true;
    if (ProgressBar* bar = progressBar.Get()) bar->Initialize();
    if (api == nullptr) return;
    // The callbacks hold a handle instead of `this`, because the transfer may finish after the
    // router has been destroyed; they then do nothing.
    const engine::Handle<VideoOrScene> self = this;
    api->RequestDownloadVideo(
        videoToDownload, {},
        [self](float fraction) {
            if (self && self->progressBar) self->progressBar->ChangeProgress(fraction);
        },
        [self, path, SceneToLoad](net::RequestResult result) {
            VideoOrScene* router = self.Get();
            if (router == nullptr) return;
            if (!result.success) {
                engine::Log::Warning("The video download failed: " + result.Text());
                if (ProgressBar* bar = router->progressBar.Get()) bar->ChangeMessage("Download Error");
                // isDownloading stays true here, so the message remains on the panel until
                // StopVideo calls StopDownload, which hides the panel and the covers.
                return;
            }
            // The panel closes before playback or the scene change begins, so it does not lie over
            // the notices.
            if (ProgressBar* bar = router->progressBar.Get()) bar->StopDownload();
            if (SceneToLoad.empty()) {
                router->RedirectToVideo(result.Text());
            } else {
                engine::Settings::Current().WriteText(SettingsKeys::kVideoToLoad, path.string());
                router->RedirectToScene(SceneToLoad);
            }
            router->isDownloading = false;
        });
}

void VideoOrScene::StopDownload() {
    engine::Log::Info("Trying stop the download");
    // Without a download the covers and playingVideo belong to something else, such as a video
    // being played, and must not be touched.
    if (!isDownloading) return;
    engine::Log::Info("Stopping download...");
    if (ProgressBar* bar = progressBar.Get()) bar->StopDownload();
    if (net::WebAPI* api = net::WebAPI::Instance()) api->StopDownload();
    isDownloading = false;
    if (engine::Object* cover = Blackout.Get(); cover && cover->IsActiveSelf()) cover->Deactivate();
    if (engine::Object* cover = blackbgImage.Get(); cover && cover->IsActiveSelf()) cover->Deactivate();
    // Nothing plays once the download that was to feed it is stopped, so the back key, the
    // globe and the AR content listen again.
    playingVideo = false;
}
