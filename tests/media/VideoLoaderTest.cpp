// The scene "VideoScene" (VideoLoader) and the downloaded video of a 3D scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/VideoScenes.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/ui/RawImage.h"
#include "engine/video/DecodingVideoPlayer.h"
#include "media/VideoLoader.h"
#include "net/WebAPI.h"
#include "tests/support/Clips.h"
#include "tests/support/TestRuntime.h"

using engine::ScreenOrientation;
using engine::VideoAspect;

// Checks the scene that plays a single video and then leaves: VideoLoader reads static fields,
// plays a clip or a file, and goes back to the menu or the AR scene. Those fields must be filled
// before the scene is loaded, since it acts on them as it starts. Most tests build a small scene
// around a headless player; two load the app's own scene and decode a packed clip. "Menu" and "AR"
// are replaced by recorders, so a return shows up in `loaded`.
class VideoLoaderTest : public velunor_test::RuntimeTest {
public:
    void SetUp() override {
        RuntimeTest::SetUp();
        for (const char* name : {"Menu", "AR"})
            runtime->GetScenes().AddToBuildList(name, [this, name](engine::Scene&) { loaded.emplace_back(name); });
        // Static fields outlive a test, so they are emptied here; otherwise one test's clip or
        // flags would decide what the next one plays.
        VideoLoader::videoClip.reset();
        VideoLoader::videoPath.clear();
        VideoLoader::isStreaming = VideoLoader::isAR = false;
    }
    // A video scene as its author builds it, on a player that plays on the frame clock.
    VideoLoader& Load(std::function<void(engine::HeadlessVideoPlayer&)> adjust = {}) {
        engine::Scene& scene = LoadScene("VideoScene", [this, adjust](engine::Scene& s) {
            engine::Object* o = s.CreateRoot("Video");
            auto* player = o->Add<engine::HeadlessVideoPlayer>();
            player->aspect = VideoAspect::FitOutside;
            // The colour has ff at both ends, so the first byte is not zero whichever end is
            // stored first. A zero found there later proves that the texture was cleared.
            player->targetTexture = std::make_shared<engine::Texture>(engine::Texture::Solid(16, 9, 0xff0000ff));
            // Runs before the loader is added, so a probe set here is in place when the loader
            // starts the video.
            if (adjust) adjust(*player);
            auto* loader = s.CreateRoot("Loader")->Add<VideoLoader>();
            loader->videoPlayer = player;
            loader->arScene = "AR";
            loader->mainScene = "Menu";
            loader->rawImage = o->CreateChild("Picture")->Add<engine::RawImage>();
            loader->blackout = o->CreateChild("Blackout")->Add<engine::RawImage>();
            headless = player;
        });
        return *scene.FindPath("Loader")->Find<VideoLoader>();
    }
    engine::Screen& Screen() { return runtime->GetScreen(); }

    std::vector<std::string> loaded;
    engine::HeadlessVideoPlayer* headless = nullptr;
};

TEST_F(VideoLoaderTest, ThePackedMapIsFittedInsideOtherClipsToTheWidthAndAFileKeepsTheAuthorsMode) {
    struct Case {
        bool streaming;
        const char* clip;
        VideoAspect aspect;
    };
    const Case cases[] = {{false, "mapa_hd", VideoAspect::FitInside},
                          {false, "tour", VideoAspect::FitHorizontally},
                          {true, "mapa_hd", VideoAspect::FitOutside}};
    for (const Case& c : cases) {
        // Each case sets a clip and a path as well, so isStreaming alone decides which of the two
        // is played.
        VideoLoader::isStreaming = c.streaming;
        VideoLoader::videoClip = engine::VideoClip{.name = c.clip, .duration = 2};
        VideoLoader::videoPath = (folder->path() / "x.mp4").string();
        std::ofstream(VideoLoader::videoPath) << "x";
        // Each Load builds a new player with FitOutside, so the third case shows a mode left alone
        // and not one carried over.
        VideoLoader& loader = Load();
        EXPECT_EQ(headless->aspect, c.aspect) << c.clip << c.streaming;
        EXPECT_EQ(headless->Source(), c.streaming ? engine::VideoSource::Url : engine::VideoSource::Clip);
        if (!c.streaming) {
            EXPECT_EQ(headless->targetTexture->Pixels()[0], 0) << "the render texture was cleared";
        }
        // Prepared in the frame the scene came in: playing, uncovered, either landscape side.
        EXPECT_TRUE(headless->IsPlaying());
        EXPECT_FALSE(loader.blackout->GetObject().IsActiveSelf());
        // AutoRotation combined with both portrait sides barred lets the display follow the device
        // between the two landscape sides.
        EXPECT_EQ(Screen().RequestedOrientation(), ScreenOrientation::AutoRotation);
        EXPECT_FALSE(Screen().allowPortrait || Screen().allowPortraitUpsideDown);
        EXPECT_TRUE(Screen().allowLandscapeLeft && Screen().allowLandscapeRight);
        runtime->RunFor(0.1);
        EXPECT_GT(Screen().Width(), Screen().Height());
    }
}

TEST_F(VideoLoaderTest, AtTheEndItTurnsToPortraitFirstThenReturnsWhereTheVideoCameFrom) {
    for (bool ar : {false, true}) {
        loaded.clear();
        VideoLoader::isAR = ar;
        VideoLoader::videoClip = engine::VideoClip{.name = "tour", .duration = 1};
        Load();
        // Just past the clip's 1 s: playback is over, but the way back has still to run.
        runtime->RunFor(1.05);
        ASSERT_FALSE(headless->IsPlaying()) << "ended";
        // The scene is not left while the display is still landscape.
        while (loaded.empty()) {
            // The bound turns a scene that does not return into a failure instead of an endless
            // loop. FAIL leaves the test at once.
            if (runtime->GetClock().Time() > 10) FAIL() << "never returned";
            // Taken before the frame runs, so a load made in that frame is judged by the display
            // as it stood when the frame began.
            const bool portrait = Screen().Height() > Screen().Width();
            runtime->Frame();
            if (!loaded.empty()) {
                EXPECT_TRUE(portrait) << "loaded while landscape";
            }
        }
        EXPECT_EQ(loaded, (std::vector<std::string>{ar ? "AR" : "Menu"}));
        EXPECT_EQ(Screen().RequestedOrientation(), ScreenOrientation::Portrait);
    }
}

TEST_F(VideoLoaderTest, ClosedBeforeItIsPreparedItStillTurnsToPortraitAndReturns) {
    VideoLoader::videoClip = engine::VideoClip{.name = "tour", .duration = 30};
    VideoLoader& loader = Load();
    // A 30 s clip cannot end within the half second that follows, so the return comes from this
    // call.
    loader.StopVideo();
    runtime->RunFor(0.5);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(Screen().ShownOrientation(), ScreenOrientation::Portrait);
}

TEST_F(VideoLoaderTest, ACachedFileThatDoesNotPlayIsMovedAsideAndTheUserIsTakenBack) {
    const auto cached = net::WebAPI::VideosFolderIn(*runtime) / "borabora.mp4";
    std::filesystem::create_directories(cached.parent_path());
    std::ofstream(cached) << "<html>not a video</html>";
    VideoLoader::isStreaming = true;
    VideoLoader::videoPath = cached.string();
    // The probe reports no duration, so the headless player fails to open the file whatever it
    // contains.
    Load([](engine::HeadlessVideoPlayer& p) { p.probeUrl = [](std::string_view) { return std::optional<double>(); }; });
    runtime->RunFor(0.5);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "cannot be played"));
    // Nothing is left under the cached name, so a later cache check will not find the broken file
    // there.
    EXPECT_FALSE(std::filesystem::exists(cached));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu"}));
}

TEST_F(VideoLoaderTest, TheAppsVideoSceneDecodesThePackedMapFittedInsideAndReturnsToTheMenu) {
    // Registers the app's own scene builder in place of the small scene made by Load.
    runtime->GetScenes().AddToBuildList("VideoScene", BuildVideoScene);
    VideoLoader::videoClip = engine::VideoClip{.name = "mapa_hd"};
    runtime->GetScenes().LoadNow("VideoScene");
    runtime->Frame();
    engine::Scene* scene = runtime->GetScenes().Active();
    auto* player = scene->FindPath("Player")->Find<engine::DecodingVideoPlayer>();
    // Decoding needs some frames to get ready, so up to 30 are allowed before the check reports
    // the player's last error.
    for (int i = 0; i < 30 && !player->IsPlaying(); ++i) runtime->Frame();
    ASSERT_TRUE(player->IsPlaying()) << player->LastError() << " (the build makes the packed clips)";
    EXPECT_EQ(player->aspect, VideoAspect::FitInside);
    EXPECT_FALSE(scene->FindPath("Canvas/Blackout")->IsActiveSelf());
    const auto& frame = *scene->FindPath("Canvas/Video")->Find<engine::RawImage>()->texture;
    ASSERT_EQ(std::tie(frame.width, frame.height), std::make_tuple(1920, 1080));
    // Looks at pixel 10 of the middle row, 4 bytes to a pixel. A 4:3 picture 1080 high is 1440
    // wide, which leaves (1920 - 1440) / 2 = 240 pixels on either side, so pixel 10 lies well
    // inside the left bar.
    const uint8_t* left = frame.Pixels() + (540 * 1920 + 10) * 4;
    EXPECT_EQ(std::vector<uint8_t>(left, left + 4), (std::vector<uint8_t>{0, 0, 0, 255})) << "a bar beside the 4:3 map";
    // At most 600 frames, ten seconds at 60 a second, for the clip to end and the menu to load.
    for (int i = 0; i < 60 * 10 && loaded.empty(); ++i) runtime->Frame();
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu"}));
}

TEST_F(VideoLoaderTest, TheBackKeyClosesTheAppsVideoSceneOnce) {
    runtime->GetScenes().AddToBuildList("VideoScene", BuildVideoScene);
    VideoLoader::videoClip = engine::VideoClip{.name = "mapa_hd"};
    runtime->GetScenes().LoadNow("VideoScene");
    runtime->Frame();
    auto* player = runtime->GetScenes().Active()->FindPath("Player")->Find<engine::DecodingVideoPlayer>();
    for (int i = 0; i < 30 && !player->IsPlaying(); ++i) runtime->Frame();
    ASSERT_TRUE(player->IsPlaying()) << player->LastError();
    // The key is only queued here; the next frame handles it.
    runtime->GetInput().QueueBack();
    runtime->Frame();
    EXPECT_FALSE(player->IsPlaying()) << "stopped at the press";
    runtime->GetInput().QueueBack();   // pressed again while the scene closes
    runtime->Frame();
    for (int i = 0; i < 60 && loaded.empty(); ++i) runtime->Frame();
    // Gives a second load, should the repeated key have caused one, time to be recorded before the
    // list is compared.
    runtime->RunFrames(10);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu"})) << "long before the clip ends, and once";
}

TEST_F(VideoLoaderTest, ADownloadedVideoScenePlaysTheStoredFile) {
    const auto file = folder->path() / "maldivas_love.mp4";
    std::ofstream(file) << "x";
    // One pass with a stored file and one with an empty setting, which must leave the player idle
    // with an empty address.
    for (const std::string& stored : {file.string(), std::string()}) {
        // Written before the scene is loaded, because the scene takes its path from this setting
        // when it starts.
        engine::Settings::Current().WriteText("VideoToLoad", stored);
        engine::HeadlessVideoPlayer* player = nullptr;
        LoadScene(stored.empty() ? "Empty" : "UnderWater", [&](engine::Scene& s) {
            engine::Object* o = s.CreateRoot("Screen");
            // The builder runs inside LoadScene and fills the outer pointer, so the checks below
            // can reach the player.
            player = o->Add<engine::HeadlessVideoPlayer>();
            o->Add<DownloadedVideoScene>()->player = player;
        });
        runtime->Frame();
        EXPECT_EQ(player->Url(), stored);
        EXPECT_EQ(player->IsPlaying(), !stored.empty()) << "an empty path plays nothing";
    }
}
