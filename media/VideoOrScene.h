#pragma once
// router->CheckText(trip->videoName, trip->Destination);   // the media button reads "VIDEO" or "3D"
//
// The media router: turns a trip's media name into a video or a 3D scene. So far it
// classifies the media and dresses the media button; playing comes with the media module.
#include <map>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Resources.h"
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

    void CheckText(const std::string& name, const std::string& _tripName);

    const std::string& LastSuffix() const { return substr; }

protected:
    void OnCreated() override;

private:
    bool isDownloading = false;
    std::string substr;
};
