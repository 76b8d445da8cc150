#pragma once
// router->CheckText(trip->videoName, trip->Destination);   // the media button reads "VIDEO" or "3D"
// router->Play();                                          // the media button pressed
//
// The media router: turns a trip's media name into a video or a 3D scene, and owns the screen
// choreography around it (covers, the sound and turn-the-phone notices, landscape, loading
// the next scene). It routes what the AR scene asks for, downloads videos that are not packed
// (keeping them in the web service's videos folder), and plays videos: in the scene
// "VideoScene" on Android, handed over through VideoLoader's class-wide fields, and in place,
// into `rawImage`, elsewhere.
//
// Routines (names beginning "IE", and LoadSceneRoutine) wait on the frame clock and end with
// the router's object. The asynchronous operations (RedirectAR, SetOrientation,
// RedirectToObject, RedirectToVideo) start at once and wait on millisecond timers of the same
// clock; each returns its running task, which no caller needs to wait on. They end silently
// when the router is gone, and are not stopped by its object being hidden.
//
// Sections of the source: creation and classification, dispatch and scene loading, AR
// routing and the orientation notices, video routing, download and cache.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/ui/VideoPlayer.h"

namespace engine {
class RawImage;
class Image;
class Text;
class AnimationController;
struct Texture;
}  // namespace engine
class PopUp;
class ProgressBar;

class VideoOrScene : public engine::Component {
public:
    static constexpr const char* AUDIO_SERVICE = "audio";
    bool AR = false;
    engine::Handle<engine::RawImage> rawImage;
    engine::Handle<engine::VideoPlayer> videoPlayer;
    std::shared_ptr<engine::Texture> renderTexture;
    engine::Handle<engine::AudioSource> audioSource;
    engine::Handle<engine::Object> Blackout;
    engine::Handle<engine::Object> blackbgImage;
    engine::Handle<engine::Object> rotateInfo;
    engine::Handle<engine::Object> audioInfo;
    engine::Handle<engine::Image> buttonImage;
    engine::Sprite videoSprite;
    engine::Sprite threeDSprite;
    engine::Handle<engine::Text> textButton;
    std::vector<engine::VideoClip> videos;
    std::map<std::string, engine::VideoClip> dictionaryVideo;
    engine::Handle<ProgressBar> progressBar;
    std::string videoName;
    std::string tripName;
    bool showSite = false;
    bool changeScene = false;
    bool playingVideo = false;
    engine::Handle<PopUp> popUp;
    engine::Handle<engine::Object> popUpInfoSite;
    engine::Handle<engine::Object> fakeLoading;
    engine::Handle<engine::AnimationController> animaPopUpSite;

    // --- classification, dispatch and scene loading ---
    void CheckText(const std::string& name, const std::string& _tripName);
    void Play();
    void OpenAR();
    engine::Routine IEOpenScene();
    engine::Routine LoadSceneRoutine(std::string videoName);
    void RedirectToScene(const std::string& SceneToLoad);
    // Only the two landscape sides; landscape left when the device is held so, else right.
    static void LockLandscape(engine::Screen& screen);

    // --- AR routing and the orientation notices (asynchronous) ---
    // `Popup` has no effect on the routing. Returns the task of the branch taken, if it waits.
    engine::RoutineId RedirectAR(std::optional<engine::VideoClip> VideoToActivate, bool Popup,
                                 engine::Handle<engine::Object> ObjectToActivate, std::string SceneToLoad,
                                 std::string videoToDownload);
    engine::RoutineId SetOrientation(bool ShowNotification);
    engine::RoutineId RedirectToObject(engine::Handle<engine::Object> ObjectToEnable);

    // --- video routing ---
    void PlayDirectVideo(const std::string& _videoName);
    engine::Routine IEPlayVideo();
    engine::RoutineId RedirectToVideo(const std::string& videoPath);
    engine::RoutineId RedirectToVideo(const engine::VideoClip& VideoToPlay);
    // Ends the play paths still waiting (and a download feeding one), then runs IEStopVideo.
    void StopVideo();
    void CheckOver(engine::VideoPlayer& vp);
    engine::Routine IEStopVideo();

    // --- download and cache ---
    void RedirectToVideoDownloader(const std::string& videoToDownload, const std::string& SceneToLoad);
    void StopDownload();
    bool IsDownloading() const { return isDownloading; }

    const std::string& LastSuffix() const { return substr; }

protected:
    void OnCreated() override;

private:
    // The tasks behind the asynchronous operations, for awaiting one inside another.
    engine::Routine SetOrientationTask(bool ShowNotification);
    engine::Routine RedirectToObjectTask(engine::Handle<engine::Object> ObjectToEnable);
    engine::Routine RedirectToVideoTask(std::string videoPath);
    engine::Routine RedirectToVideoTask(engine::VideoClip VideoToPlay);
    engine::Routine NoticesThenVideo(engine::VideoClip clip);
    engine::Routine NoticesThenObject(engine::Handle<engine::Object> object);
    engine::RoutineId Launch(engine::Routine task);
    // A path that ends in playback; StopVideo and the end of a clip end the ones still running.
    void AddPlayPath(engine::RoutineId id);
    void EndPlayPaths();
    void OnPlayerError(engine::VideoPlayer& vp, const std::string& why);
    // Hands the clip or the file to the scene "VideoScene" and loads it.
    void HandOverToVideoScene(const std::optional<engine::VideoClip>& clip, const std::string* path, bool ar);

    bool isDownloading = false;
    std::string substr;
    std::vector<engine::RoutineId> playPaths_;
};
