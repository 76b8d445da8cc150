#include "media/VideoOrScene.h"

#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/Utf16.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/PopUp.h"
#include "shell/SettingsKeys.h"

void VideoOrScene::OnCreated() {
    auto& screen = GetRuntime().GetScreen();
    screen.sleepTimeout = 0;  // never sleep
    screen.targetFrameRate = 60;
    engine::Log::Info(engine::FormatGeneral(engine::AudioSource::globalVolume, GetRuntime().GetPlatform().locale));
    popUp = GetRuntime().GetScenes().FindFirstActive<PopUp>();
    for (const engine::VideoClip& clip : videos)
        if (!clip.name.empty()) dictionaryVideo.emplace(clip.name, clip);
}

void VideoOrScene::CheckText(const std::string& name, const std::string& _tripName) {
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
