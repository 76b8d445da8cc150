#pragma once
// The app's "Menu" scene for the media tests: touches through hit testing, the scenes the
// router loads recorded, and, unless a test wants real decoding, a player that plays on the
// frame clock with the packed clips the test names.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/UsageEvents.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiControl.h"
#include "engine/ui/UiHitTest.h"
#include "engine/ui/UiRect.h"
#include "media/ProgressBar.h"
#include "media/VideoLoader.h"
#include "media/VideoOrScene.h"
#include "net/Config.h"
#include "net/WebAPI.h"
#include "shell/PopUp.h"
#include "shell/MenuBasic.h"
#include "tests/shell/MenuFixture.h"

class MediaMenuFixture : public MenuFixture {
public:
    void SetUp() override {
        MenuFixture::SetUp();
        // Nothing listens there: a download fails at once unless a test aims at the stand-in.
        SetContentOrigin("http://127.0.0.1:9");
        for (const char* name : {"VideoScene", "AR", "UnderWater", "Patagonia3D"})
            runtime->GetScenes().AddToBuildList(name, [this, name](engine::Scene&) { loaded.emplace_back(name); });
        MenuBasic::lastScene.clear();
        VideoLoader::videoClip.reset();
        VideoLoader::videoPath.clear();
        VideoLoader::isStreaming = VideoLoader::isAR = false;
    }
    static void SetContentOrigin(const std::string& origin) {
        net::Config config = net::Config::BuildDefaults();
        config.contentOrigin = origin;
        net::Config::SetCurrent(config);
    }

    // Loads the menu and lets its start-up settle. With `clips`, the router plays those packed
    // clips on the frame clock instead of decoding.
    void LoadMediaMenu(std::optional<std::vector<engine::VideoClip>> clips = std::vector<engine::VideoClip>{
                           {.name = "santorini", .duration = 3}, {.name = "mapa_hd", .duration = 3}, {.name = "mapa", .duration = 3}}) {
        LoadMenu([&](MenuManagment& m) {
            VideoOrScene* r = m.VideoOrScene.Get();
            if (!clips) return;
            auto* player = r->GetObject().Add<engine::HeadlessVideoPlayer>();
            player->targetTexture = r->renderTexture;
            r->videoPlayer = player;
            r->videos = *clips;
            headless = player;
        });
        SettleStartUp();
    }

    VideoOrScene& Router() { return *manager->VideoOrScene.Get(); }
    engine::VideoPlayer& Player() { return *Router().videoPlayer.Get(); }
    using MenuFixture::Shown;
    bool Shown(const engine::Handle<engine::Object>& o) { return o && o->IsActiveInTree(); }
    std::string PanelText() { return At("MediaRouter/DownloadProgress/Percent/Text")->Find<engine::Text>()->text; }
    bool Sent(const std::string& name) {
        const auto& events = engine::UsageEvents::Current().Recorded();
        return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.name == name; });
    }

    // Opens a trip of the options list in the trip view, as a person does.
    void OpenTrip(const std::string& row, const std::string& group = "Viagens") {
        ASSERT_EQ(Tap("Header/MenuButton"), "");
        runtime->RunFor(1);
        ASSERT_EQ(Tap("OptionsMenu/Scroll/List/" + group + "/Header"), "");
        ASSERT_EQ(Tap("OptionsMenu/Scroll/List/" + group + "/" + row), "");
        runtime->RunFor(1);
    }
    void PressMedia() { ASSERT_EQ(Tap("TripView/MediaButton"), ""); }
    bool Loaded(const std::string& name) { return std::count(loaded.begin(), loaded.end(), name) > 0; }

    std::vector<std::string> loaded;  // the recorded scenes, in load order
    engine::HeadlessVideoPlayer* headless = nullptr;
};
