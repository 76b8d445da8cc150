// Videos that are not packed: downloaded from the stand-in once, kept, and played from there,
// with the progress panel; and the real player reading the stand-in's address.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/video/DecodingVideoPlayer.h"
#include "tests/media/MediaMenuFixture.h"
#include "tests/support/Clips.h"
#include "tests/support/ContentServerProcess.h"

namespace fs = std::filesystem;

// Runs the router's downloads over real HTTP against a local server process, so these tests depend
// on real time as well as on the frame clock. The server and one short clip are made once and
// shared by the suite, while the runtime and the fault rules start afresh for each test. A test
// may slow a file down, starts a playback, steps with RunUntil while the network has to move, and
// goes back to RunFor once the frame clock alone matters.
class VideoDownloadTest : public MediaMenuFixture {
public:
    // The server has to come first, because the clip is copied into its data folder under the
    // names the tests ask for.
    static void SetUpTestSuite() {
        server = std::make_unique<velunor_test::ContentServerProcess>(velunor_test::ContentServerOptions{.faults = true});
        clip = velunor_test::Clip("served", {"--size", "320x240", "--seconds", "2"});
        // Videos in the server's data folder are served first.
        for (const char* name : {"maldivas_love.mp4", "quioto.mp4"}) fs::copy_file(clip, server->DataDir() / "videos" / name);
    }
    // Ends the server process with the suite instead of leaving it to the destruction of statics
    // at program exit.
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        MediaMenuFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a missing server or clip
        // is reported here and not as a puzzling download error.
        ASSERT_TRUE(server->IsRunning()) << server->Error();
        ASSERT_FALSE(clip.empty()) << "tools/make-clip could not make the clip";
        // Must follow the base SetUp, which points the origin at an address where nothing listens
        // and would overwrite this one.
        SetContentOrigin(server->BaseUrl());
        // The server outlives a test, and so would a trickle rule; removing the rules here keeps
        // one test's slow file from slowing the next.
        httplib::Client(server->BaseUrl()).Delete("/__faults");
    }
    // Frames with a millisecond between them, so the network moves, until `done`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 4000) {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // 4000 frames take at least 4 s of real time but are about 67 s on the frame clock.
        for (int i = 0; i < maxFrames && !done(); ++i) {
            runtime->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more because the last frame may have met the condition; `done` must therefore
        // bear repeated calls.
        return done();
    }
    // Slows one file by posting a rule to the server. The name is pasted into the JSON as it is,
    // so it must need no escaping. A failed ASSERT leaves this helper but not the test that called
    // it.
    static void Trickle(const std::string& file, int bytesPerSecond) {
        const std::string rule = R"({"route":"/videos/2019/)" + file + R"(","trickle_bps":)" + std::to_string(bytesPerSecond) + "}";
        auto reply = httplib::Client(server->BaseUrl()).Post("/__faults", rule, "application/json");
        ASSERT_TRUE(reply && reply->status < 300);
    }
    fs::path Cached(const std::string& name) { return net::WebAPI::VideosFolderIn(*runtime) / name; }

    static inline std::unique_ptr<velunor_test::ContentServerProcess> server;
    static inline fs::path clip;
};

// Drives the bar directly, without a download. Percentages are cut, not rounded: 0.257 gives 25%
// and 0.999 gives 99%. From 1 upwards the text is the closing message, and 1.5 fills the bar to 1.
TEST_F(VideoDownloadTest, ProgressShowsWholePercentagesAndCompletoAtTheEnd) {
    LoadMediaMenu();
    ProgressBar& bar = *Router().progressBar.Get();
    bar.Initialize();
    EXPECT_TRUE(Shown("MediaRouter/DownloadProgress"));
    EXPECT_EQ(PanelText(), "0%");
    const std::pair<float, const char*> cases[] = {{0.f, "0%"}, {0.257f, "25%"}, {0.999f, "99%"}, {1.f, "Completo!"},
                                                   {1.5f, "Completo!"}};
    for (const auto& [value, text] : cases) {
        bar.ChangeProgress(value);
        EXPECT_EQ(PanelText(), text) << value;
        // The fill keeps the exact fraction, 0.257, while the text shows whole percents.
        EXPECT_FLOAT_EQ(bar.barUI->Fill(), std::min(value, 1.f));
    }
    bar.ChangeMessage("Download Error");
    EXPECT_EQ(PanelText(), "Download Error");
    EXPECT_FLOAT_EQ(bar.barUI->Fill(), 1.f) << "a message leaves the fill";
    bar.StopDownload();
    EXPECT_FALSE(Shown("MediaRouter/DownloadProgress"));
    // Stopping also resets the text and the fill behind the hidden panel, so the next download
    // does not open on old values.
    EXPECT_EQ(PanelText(), "0%");
    EXPECT_FLOAT_EQ(bar.barUI->Fill(), 0.f);
}

TEST_F(VideoDownloadTest, AVideoThatIsNotPackedIsDownloadedCountingUpThenPlayedFromTheCache) {
    LoadMediaMenu();
    // Without the slower rate the file could arrive between two frames, and the panel would have
    // no steps to record.
    Trickle("quioto.mp4", 150000);
    OpenTrip("Quioto");
    PressMedia();
    EXPECT_TRUE(Shown("MediaRouter/DownloadProgress"));
    EXPECT_TRUE(Router().IsDownloading());
    std::vector<std::string> seen;
    ASSERT_TRUE(RunUntil([&] {
        // Texts are recorded while the panel is shown and when they change. Hiding the panel
        // resets its text to 0%, which would break the rising order if it were recorded too.
        if (Shown("MediaRouter/DownloadProgress") && (seen.empty() || seen.back() != PanelText())) seen.push_back(PanelText());
        return !Router().IsDownloading();
    }));
    ASSERT_GE(seen.size(), 3u) << "the panel counts up";
    EXPECT_EQ(seen.front(), "0%");
    for (size_t i = 1; i < seen.size(); ++i) {
        // The closing message is no number and would make std::stoi throw, so it is left out of
        // the comparison.
        if (seen[i] != "Completo!") {
            EXPECT_LT(std::stoi(seen[i - 1]), std::stoi(seen[i])) << seen[i];
        }
    }
    EXPECT_FALSE(Shown("MediaRouter/DownloadProgress")) << "gone once the file is whole";
    ASSERT_TRUE(fs::is_regular_file(Cached("quioto.mp4")));
    EXPECT_EQ(fs::file_size(Cached("quioto.mp4")), fs::file_size(clip));
    runtime->RunFor(6.2);  // the notices, then the player's wait of half a second
    EXPECT_TRUE(Player().IsPlaying()) << "after the notices, the file plays in place";
    // The player gets the path of the cached file, not the web address.
    EXPECT_EQ(headless->Url(), Cached("quioto.mp4").string());
    runtime->RunFor(11);  // the headless player's ten seconds, and the stop sequence

    // The second time: no panel and no request.
    log->Clear();
    PressMedia();
    runtime->Frame();
    EXPECT_FALSE(Shown("MediaRouter/DownloadProgress"));
    EXPECT_FALSE(Router().IsDownloading());
    EXPECT_TRUE(log->Contains("Checking if video is downloaded on path: " + Cached("quioto.mp4").string()));
    EXPECT_FALSE(log->Contains("Starting download"));
    runtime->RunFor(6.2);
    EXPECT_TRUE(Player().IsPlaying());
}

TEST_F(VideoDownloadTest, UnderWaterGetsItsVideoFirstThenOpensWithThePathStored) {
    LoadMediaMenu();
    Router().videoName = "UnderWater";
    Router().Play();
    // The stored path and the way back are checked with no frame in between, so both must be set
    // by the frame in which the download stops counting as running.
    ASSERT_TRUE(RunUntil([&] { return !Router().IsDownloading(); }));
    EXPECT_FALSE(Shown("MediaRouter/DownloadProgress"));
    EXPECT_EQ(Store().ReadText("VideoToLoad"), Cached("maldivas_love.mp4").string());
    EXPECT_TRUE(fs::is_regular_file(Store().ReadText("VideoToLoad")));
    EXPECT_EQ(MenuBasic::lastScene, "Menu") << "through RedirectToScene";
    runtime->RunFor(5.5);
    EXPECT_EQ(loaded, (std::vector<std::string>{"UnderWater"}));
}

TEST_F(VideoDownloadTest, AFailedDownloadSaysSoUntilStoppedAndTheNextTryStartsAfresh) {
    LoadMediaMenu();
    for (int attempt = 0; attempt < 2; ++attempt) {
        Router().PlayDirectVideo("sem-video.mp4");  // the server has no such file
        EXPECT_EQ(PanelText(), "0%") << attempt;
        ASSERT_TRUE(RunUntil([&] { return PanelText() == "Download Error"; })) << attempt;
        runtime->RunFor(2);
        EXPECT_EQ(PanelText(), "Download Error") << "it stays";
        // A failed download still counts as running until it is stopped, so waiting for
        // IsDownloading to turn false would not end here.
        EXPECT_TRUE(Router().IsDownloading());
        EXPECT_TRUE(Shown(Router().Blackout) && Shown(Router().blackbgImage));
        EXPECT_FALSE(Shown("MediaRouter/CloseVideo")) << "the panel's own stop control is the way out";
        EXPECT_FALSE(fs::exists(Cached("sem-video.mp4")));
        ASSERT_EQ(Tap("MediaRouter/DownloadProgress/Stop"), "");
        EXPECT_FALSE(Shown("MediaRouter/DownloadProgress"));
        EXPECT_FALSE(Shown(Router().Blackout) || Shown(Router().blackbgImage));
        EXPECT_FALSE(Router().IsDownloading());
        EXPECT_FALSE(Router().playingVideo);
    }
    size_t starts = 0;
    // rfind with position 0 tests for a prefix, and the comparison adds 0 or 1 to the count.
    for (const auto& line : log->Lines()) starts += line.message.rfind("Starting download on url", 0) == 0;
    EXPECT_EQ(starts, 2u) << "each try is a fresh download";
}

TEST_F(VideoDownloadTest, StoppingARunningDownloadKeepsNothingAndCallsNothingBack) {
    LoadMediaMenu();
    Trickle("maldivas_love.mp4", 20000);
    Router().PlayDirectVideo("maldivas_love.mp4");
    // Waits until the text leaves 0%, so that the stop meets a transfer already under way.
    ASSERT_TRUE(RunUntil([&] { return PanelText() != "0%"; }));
    ASSERT_EQ(Tap("MediaRouter/DownloadProgress/Stop"), "");
    EXPECT_TRUE(log->Contains("Stopping download..."));
    runtime->RunFor(3);
    EXPECT_FALSE(Shown("MediaRouter/DownloadProgress"));
    EXPECT_FALSE(fs::exists(Cached("maldivas_love.mp4")));
    EXPECT_FALSE(log->Contains("Trying to open video on path"));

    // A name that is not one plain file name never reaches the disk or the server.
    log->Clear();
    Router().PlayDirectVideo("../settings.db.mp4");
    // A refused name ends in the same message as a failed transfer; the two missing log lines
    // below tell the cases apart.
    ASSERT_TRUE(RunUntil([&] { return PanelText() == "Download Error"; }));
    EXPECT_FALSE(log->Contains("Checking if video is downloaded"));
    EXPECT_FALSE(log->Contains("Starting download on url"));
}

TEST_F(VideoDownloadTest, OnAndroidTheDownloadedFileGoesToTheVideoSceneAfterTheNotices) {
    runtime->GetPlatform().kind = engine::PlatformKind::Android;
    LoadMediaMenu();
    OpenTrip("Maldivas");
    PressMedia();
    ASSERT_TRUE(RunUntil([&] { return !Router().IsDownloading(); }));
    EXPECT_TRUE(Shown(Router().audioInfo)) << "the notices follow the download";
    // Counted from the end of the download, the scene loads between 4.9 s and 5.1 s, about a
    // second later than a packed clip after its press.
    runtime->RunFor(4.9);
    EXPECT_TRUE(loaded.empty());
    runtime->RunFor(0.2);
    EXPECT_EQ(loaded, (std::vector<std::string>{"VideoScene"}));
    EXPECT_TRUE(VideoLoader::isStreaming);
    EXPECT_EQ(VideoLoader::videoPath, Cached("maldivas_love.mp4").string());
    EXPECT_FALSE(VideoLoader::isAR);
}

TEST_F(VideoDownloadTest, TheRealPlayerPlaysADownloadedVideoInPlaceAndTheMenuComesBack) {
    // Without clips the fixture leaves the scene's own player in place, so `headless` stays null
    // and must not be used here.
    LoadMediaMenu(std::nullopt);
    auto* player = dynamic_cast<engine::DecodingVideoPlayer*>(&Player());
    ASSERT_NE(player, nullptr) << "the Menu decodes real video";
    OpenTrip("Maldivas");
    PressMedia();
    ASSERT_TRUE(RunUntil([&] { return Shown("MediaRouter/VideoSurface"); }));
    // 320 is the width the suite gave its clip, so the picture comes from the downloaded file. The
    // render texture below keeps its own size.
    EXPECT_EQ(player->Format().width, 320);
    EXPECT_EQ(Router().rawImage->texture, Router().renderTexture);
    EXPECT_EQ(std::tie(Router().renderTexture->width, Router().renderTexture->height), std::make_tuple(1920, 1080))
        << "the render texture keeps its size";
    ASSERT_TRUE(RunUntil([&] { return !Router().playingVideo; }));
    EXPECT_EQ(player->FramesShown(), 60) << "two seconds at 30 frames a second";
    runtime->RunFor(0.5);
    EXPECT_FALSE(Shown(Router().Blackout) || Shown(Router().blackbgImage));
    EXPECT_EQ(runtime->GetScreen().ShownOrientation(), engine::ScreenOrientation::Portrait);
}

// Leaves out the menu, the router and the cache: the player itself opens a web address in a bare
// scene.
TEST_F(VideoDownloadTest, TheRealPlayerReadsAnAddressOfTheStandIn) {
    engine::Object* o = LoadScene("Plain").CreateRoot("Player");
    auto* player = o->Add<engine::DecodingVideoPlayer>();
    bool prepared = false;
    // Subscribed before Play, so the event cannot be missed. The handler holds a reference to the
    // local flag, which lives as long as the test body.
    player->onPrepared.Add([&](engine::VideoPlayer&) { prepared = true; });
    player->SetUrl(server->BaseUrl() + "/videos/2019/quioto.mp4");
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return prepared; }, 2000)) << player->LastError();
    EXPECT_EQ(player->Format().width, 320);
    EXPECT_NEAR(player->Format().duration, 2.0, 0.1);
    ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }, 2000));
    EXPECT_EQ(player->FramesShown(), 60);
}
