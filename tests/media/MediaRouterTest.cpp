// The media router in the app's "Menu" scene: what the media button starts, the notices and
// covers on the frame clock, landscape, the AR routing, and the stop sequence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "tests/media/MediaMenuFixture.h"

using engine::ScreenOrientation;

// Steps the whole menu scene on the frame clock with a headless player, so waits are measured in
// simulated seconds and a test can look just before and just after an event. A test loads the
// menu, starts the router by a tap or a direct call, advances to a chosen moment and compares the
// visible covers and notices, the requested orientation and the recorded scene loads. Direct calls
// take effect before a frame has run, while the later steps of a path need frames. The Android
// tests set the platform kind before they load the menu.
class MediaRouterTest : public MediaMenuFixture {
public:
    // Runs the clock to `t` seconds after `start`.
    void RunTo(double start, double t) {
        // The target is absolute, so several calls with the same start do not add up the rounding
        // of each wait to whole frames. The slack of 1e-9 keeps a clock that summed to a hair
        // under the target from running one frame too many. A target already passed runs no frame.
        const double target = start + t;
        while (runtime->GetClock().Time() + 1e-9 < target) runtime->Frame();
    }
    double Now() { return runtime->GetClock().Time(); }
    VideoOrScene& R() { return Router(); }
};

// LockLandscape gets its screen as an argument, so no menu is loaded here. Of the six poses
// listed, one gives LandscapeLeft; the flat and upright ones fall back to LandscapeRight.
TEST_F(MediaRouterTest, LockLandscapeTurnsToLandscapeLeftOnlyWhenTheDeviceIsHeldSo) {
    using D = engine::DeviceOrientation;
    const std::pair<D, ScreenOrientation> cases[] = {
        {D::LandscapeLeft, ScreenOrientation::LandscapeLeft},   {D::LandscapeRight, ScreenOrientation::LandscapeRight},
        {D::Portrait, ScreenOrientation::LandscapeRight},       {D::PortraitUpsideDown, ScreenOrientation::LandscapeRight},
        {D::FaceUp, ScreenOrientation::LandscapeRight},         {D::FaceDown, ScreenOrientation::LandscapeRight},
    };
    for (const auto& [held, shown] : cases) {
        // A fresh screen for each pose keeps the orientation requested in one case from satisfying
        // the next.
        engine::Screen screen;
        screen.physical = held;
        VideoOrScene::LockLandscape(screen);
        EXPECT_EQ(screen.RequestedOrientation(), shown) << int(held);
        // Whichever side was requested, both landscape sides stay allowed and both portrait ones
        // are barred.
        EXPECT_TRUE(screen.allowLandscapeLeft && screen.allowLandscapeRight);
        EXPECT_FALSE(screen.allowPortrait || screen.allowPortraitUpsideDown);
    }
    // Held in portrait, the display really turns to landscape right.
    engine::Screen screen;
    VideoOrScene::LockLandscape(screen);
    // This screen belongs to no runtime, so the ticks that carry out a requested turn are supplied
    // by hand before the shown orientation is read.
    for (int i = 0; i < engine::Screen::kTurnFrames; ++i) screen.Tick();
    EXPECT_EQ(screen.ShownOrientation(), ScreenOrientation::LandscapeRight);
    EXPECT_GT(screen.Width(), screen.Height());
}

// Follows one press along its timeline: covers at once, the sound notice by 0.15 s, the turn
// notice by 2.15 s, landscape with the loading cover by 5.15 s, and the scene by 5.4 s.
TEST_F(MediaRouterTest, AThreeDSceneOpensAfterTheSoundAndTurnNoticesInLandscape) {
    LoadMediaMenu();
    OpenTrip("Patagonia");
    ASSERT_EQ(R().textButton->text, "3D");
    EXPECT_EQ(Store().ReadText("Obj Name"), "Patagonia3D");
    // A marker rather than the empty value left by SetUp, so that the last check would also notice
    // lastScene being cleared.
    MenuBasic::lastScene = "before";
    PressMedia();
    const double t0 = Now() - 1.0 / 60;  // the press lands in the second frame of the tap
    EXPECT_TRUE(Shown(R().Blackout) && Shown(R().blackbgImage));
    EXPECT_FALSE(Shown(R().audioInfo));
    RunTo(t0, 0.15);
    EXPECT_TRUE(Shown(R().audioInfo));
    RunTo(t0, 2.15);
    EXPECT_FALSE(Shown(R().audioInfo));
    EXPECT_TRUE(Shown(R().rotateInfo));
    // The turn notice is shown while the screen is still in portrait; landscape is found requested
    // when the loading cover has taken the notice's place.
    EXPECT_EQ(runtime->GetScreen().RequestedOrientation(), ScreenOrientation::Portrait);
    RunTo(t0, 5.15);
    EXPECT_FALSE(Shown(R().rotateInfo));
    EXPECT_TRUE(Shown(R().fakeLoading));
    EXPECT_EQ(runtime->GetScreen().RequestedOrientation(), ScreenOrientation::LandscapeRight);
    // Landscape comes before the load: at 5.15 s the turn is already requested and no scene has
    // been recorded.
    EXPECT_TRUE(loaded.empty());
    RunTo(t0, 5.3 + 0.1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Patagonia3D"}));
    EXPECT_EQ(MenuBasic::lastScene, "before") << "a trip's scene does not record the way back";
}

// CheckText labels both names 3D, since "4" has no video extension and the capitals in "TOUR.MP4"
// keep it from counting as one. Play then takes the scene route, and neither name is in the build
// list, so the load fails.
TEST_F(MediaRouterTest, NamesThatAreNoVideoAndNoKnownSceneAreLoggedAndKeepTheCovers) {
    LoadMediaMenu();
    for (const char* name : {"4", "TOUR.MP4"}) {
        R().CheckText(name, "Destino");
        EXPECT_EQ(R().textButton->text, "3D") << name;
        R().Play();
        // A known scene is loaded by 5.4 s after a press, so after 5.5 s an empty list means a
        // failed load and not one still waiting.
        runtime->RunFor(5.5);
        EXPECT_TRUE(log->Contains(name)) << "the failed load names the scene " << name;
        EXPECT_TRUE(Shown(R().fakeLoading)) << name;
        EXPECT_TRUE(loaded.empty()) << name;
    }
}

// Runs the same request twice: first with the content origin at an address where nothing listens,
// then with the file already in the videos folder. The scene may open only in the second case.
TEST_F(MediaRouterTest, UnderWaterIsNeverLoadedDirectlyButAfterItsVideoIsAtHand) {
    LoadMediaMenu();
    R().videoName = "UnderWater";  // as the AR content names it
    R().Play();
    runtime->Frame();
    EXPECT_TRUE(Shown("MediaRouter/DownloadProgress")) << "maldivas_love.mp4 is not cached: it downloads";
    EXPECT_TRUE(log->Contains("maldivas_love.mp4"));
    runtime->RunFor(6);
    EXPECT_FALSE(Loaded("UnderWater")) << "the download failed, so the scene never opens";
    EXPECT_EQ(PanelText(), "Download Error");
    // A failed download holds the panel until it is stopped, so this tap is needed before Play can
    // start again from an idle router.
    ASSERT_EQ(Tap("MediaRouter/DownloadProgress/Stop"), "");

    // Cached: no panel, the path handed over, and the scene opened with the way back recorded.
    const auto cached = net::WebAPI::VideosFolderIn(*runtime) / "maldivas_love.mp4";
    std::filesystem::create_directories(cached.parent_path());
    // Plain text will do as content, because this route stores the path and opens a scene instead
    // of playing the file.
    std::ofstream(cached) << "a cached video";
    // Cleared so that the missing "Starting download" line below speaks for the second Play alone.
    log->Clear();
    R().Play();
    runtime->Frame();
    EXPECT_FALSE(Shown("MediaRouter/DownloadProgress"));
    EXPECT_FALSE(log->Contains("Starting download"));
    EXPECT_EQ(Store().ReadText("VideoToLoad"), cached.string());
    // The way back and the landscape request are in place one frame after Play, long before the
    // scene itself, which loads between 5.2 s and 5.4 s.
    EXPECT_EQ(MenuBasic::lastScene, "Menu");
    EXPECT_EQ(runtime->GetScreen().RequestedOrientation(), ScreenOrientation::LandscapeRight);
    runtime->RunFor(5.2);
    EXPECT_FALSE(Loaded("UnderWater"));
    runtime->RunFor(0.2);
    EXPECT_EQ(loaded, (std::vector<std::string>{"UnderWater"}));
}

// First gives RedirectAR several targets at once to show which one wins, then an object alone and
// a scene alone. The three parts share one router, so each has to leave it idle for the next.
TEST_F(MediaRouterTest, ARoutingTakesItsBranchesInOrder) {
    LoadMediaMenu();
    engine::Object* target = At("MediaRouter/PopUpInfoSite");
    const engine::VideoClip clip{.name = "mapa_hd", .duration = 3};

    // A download wins over a clip, at once and without notices.
    R().RedirectAR(clip, true, target, "", "tesouro.mp4");
    EXPECT_TRUE(R().playingVideo);
    EXPECT_TRUE(R().IsDownloading());
    EXPECT_TRUE(Shown("MediaRouter/DownloadProgress"));
    runtime->RunFor(3);
    EXPECT_FALSE(Shown(R().audioInfo)) << "no notices before a download";
    EXPECT_FALSE(Player().IsPrepared()) << "the clip is not played";
    // StopDownload clears playingVideo within the call; no frame runs before the check.
    R().StopDownload();
    EXPECT_FALSE(R().playingVideo) << "a stopped download leaves nothing playing";

    // Only an object: shown after the notices, about 5 s later; nothing counts as playing.
    target->Deactivate();
    const double t0 = Now();
    // The sound notice and AutoRotation are set inside the call. The rest follows on the clock:
    // the turn notice by 2.05 s, LandscapeRight by 4.05 s, and the object between 4.95 s and 5.05
    // s.
    EXPECT_TRUE(R().RedirectAR(std::nullopt, false, target, "", ""));
    EXPECT_EQ(runtime->GetScreen().RequestedOrientation(), ScreenOrientation::AutoRotation);
    EXPECT_TRUE(Shown(R().audioInfo));
    RunTo(t0, 2.05);
    EXPECT_TRUE(Shown(R().rotateInfo));
    EXPECT_FALSE(Shown(R().audioInfo));
    RunTo(t0, 4.05);
    EXPECT_EQ(runtime->GetScreen().RequestedOrientation(), ScreenOrientation::LandscapeRight);
    RunTo(t0, 4.95);
    EXPECT_FALSE(target->IsActiveSelf());
    RunTo(t0, 5.05);
    EXPECT_TRUE(target->IsActiveSelf());
    EXPECT_FALSE(Shown(R().rotateInfo) || Shown(R().Blackout));
    EXPECT_FALSE(R().playingVideo);

    // Only a scene: loaded through RedirectToScene, which records the way back.
    R().RedirectAR(std::nullopt, false, {}, "UnderWater", "");
    // RedirectToScene writes lastScene at once, before the load, unlike the path of a trip's 3D
    // scene, which leaves it alone.
    EXPECT_EQ(MenuBasic::lastScene, "Menu");
    runtime->RunFor(5.5);
    EXPECT_EQ(loaded, (std::vector<std::string>{"UnderWater"}));
}

// Both clips go through the same router, so the second pass also shows that the stop sequence left
// it ready for another start.
TEST_F(MediaRouterTest, AnARClipPlaysInPlaceAfterTheNoticesAndTheMapIsFittedInside) {
    LoadMediaMenu();
    for (const char* name : {"mapa_hd", "santorini"}) {
        const double t0 = Now();
        R().RedirectAR(engine::VideoClip{.name = name, .duration = 3}, false, {}, "", "");
        EXPECT_TRUE(R().playingVideo);
        RunTo(t0, 4.9);
        EXPECT_FALSE(Player().IsPrepared()) << "the notices come first";
        RunTo(t0, 6.8);
        EXPECT_TRUE(Player().IsPlaying()) << name;
        EXPECT_TRUE(Shown("MediaRouter/VideoSurface")) << name;
        // The aspect follows the clip's name. The std::string makes this a comparison of text; two
        // char pointers would be compared by address.
        EXPECT_EQ(Player().aspect, std::string(name) == "mapa_hd" ? engine::VideoAspect::FitInside
                                                                    : engine::VideoAspect::FitHorizontally);
        // The clip starts after 4.9 s and lasts 3 s, so at 7.5 s it is still running. It starts by
        // 6.8 s and so ends by 9.8 s, which leaves at least 0.7 s of the next wait for the stop
        // sequence.
        RunTo(t0, 7.5);
        EXPECT_TRUE(Sent(std::string("Video_") + name));
        runtime->RunFor(3);  // the clip ends and the stop sequence runs
        EXPECT_FALSE(R().playingVideo);
    }
}

// A clip over before its path's last delays: the stop sequence has the last word, and no
// picture of it stays over the scene.
TEST_F(MediaRouterTest, AnARClipThatEndsWithinItsPathsDelaysLeavesNothingOnScreen) {
    // The three pairs of braces stand for the optional, its vector and the one clip in it.
    LoadMediaMenu({{{.name = "mapa", .duration = 0.1}}});
    R().RedirectAR(engine::VideoClip{.name = "mapa", .duration = 0.1}, false, {}, "", "");
    // Nine seconds outlast the notices of about 5 s, the clip and the delays after it, so whatever
    // is still shown then would stay.
    runtime->RunFor(9);
    EXPECT_FALSE(R().playingVideo);
    EXPECT_FALSE(Shown("MediaRouter/VideoSurface") || Shown(R().Blackout) || Shown(R().blackbgImage));
}

// Both calls come before a frame has run, so the second meets a router whose scene load is still
// pending and must be dropped.
TEST_F(MediaRouterTest, OpeningTheARSceneHappensOnce) {
    LoadMediaMenu();
    R().OpenAR();
    R().OpenAR();
    EXPECT_TRUE(R().changeScene);
    EXPECT_TRUE(Shown(manager->fakeLoading));
    runtime->RunFor(0.2);
    EXPECT_EQ(loaded, (std::vector<std::string>{"AR"}));
    const auto& events = engine::UsageEvents::Current().Recorded();
    // Counted instead of asked through Sent, which cannot tell one event from two.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.name == "Open_AR"; }), 1);
}

// Goes through the route twice on one router: the first pass lets the 3 s clip run out, the second
// closes it by a tap. Both must end in the same state.
TEST_F(MediaRouterTest, APackedTripVideoPlaysInPlaceAndTheStopSequenceEndsInPortrait) {
    LoadMediaMenu();
    OpenTrip("Santorini");
    ASSERT_EQ(R().textButton->text, "VIDEO");
    for (bool userCloses : {false, true}) {
        PressMedia();
        EXPECT_TRUE(R().playingVideo);
        EXPECT_TRUE(Shown(R().audioInfo));
        runtime->RunFor(4.2);
        EXPECT_TRUE(Player().IsPlaying()) << userCloses;
        EXPECT_TRUE(Shown("MediaRouter/VideoSurface"));
        // Later siblings are drawn on top, so a lower index would hide the clip behind its own
        // background.
        EXPECT_GT(At("MediaRouter/VideoSurface")->SiblingIndex(), R().blackbgImage->SiblingIndex())
            << "drawn over its black background";
        EXPECT_FALSE(Shown(R().Blackout) || Shown(R().rotateInfo));
        EXPECT_TRUE(Sent("Video_Santorini"));
        EXPECT_GT(runtime->GetScreen().Width(), runtime->GetScreen().Height()) << "landscape";
        if (userCloses) ASSERT_EQ(Tap("MediaRouter/CloseVideo"), "");
        else runtime->RunFor(3);  // to the clip's end
        // Time for the stop sequence and for the display to finish turning; the check below reads
        // the shown orientation, not the requested one.
        runtime->RunFor(0.5);
        EXPECT_FALSE(R().playingVideo) << userCloses;
        EXPECT_FALSE(Player().IsPlaying());
        EXPECT_FALSE(Shown("MediaRouter/VideoSurface") || Shown(R().Blackout) || Shown(R().blackbgImage));
        EXPECT_FALSE(Shown("MediaRouter/CloseVideo"));
        auto& screen = runtime->GetScreen();
        EXPECT_EQ(screen.ShownOrientation(), ScreenOrientation::Portrait) << userCloses;
        EXPECT_FALSE(screen.allowLandscapeLeft || screen.allowLandscapeRight);
    }
}

TEST_F(MediaRouterTest, ClosingWhileThePathWaitsEndsItForGood) {
    // A packed clip, and a downloaded one played from the cache.
    for (const std::string trip : {"Santorini", "Quioto"}) {
        // Reloading gives each pass a new router and player, so a prepared state cannot carry over
        // from the trip before.
        LoadMediaMenu();
        const auto cached = net::WebAPI::VideosFolderIn(*runtime) / "quioto.mp4";
        std::filesystem::create_directories(cached.parent_path());
        // With this file in place the Quioto pass skips the download and goes straight to the
        // notices. The Santorini pass plays a packed clip and does not need it.
        std::ofstream(cached) << "a video";
        OpenTrip(trip);
        PressMedia();
        runtime->RunFor(1);
        ASSERT_TRUE(Shown("MediaRouter/CloseVideo")) << trip << ": the way out shows during the notices";
        ASSERT_EQ(Tap("MediaRouter/CloseVideo"), "");
        // Longer than the notices and delays of either path, so a wait that had survived the close
        // would have acted by now.
        runtime->RunFor(8);
        EXPECT_FALSE(Player().IsPlaying()) << trip;
        EXPECT_FALSE(Player().IsPrepared()) << trip;
        EXPECT_FALSE(Shown("MediaRouter/VideoSurface") || Shown(R().Blackout) || Shown(R().rotateInfo) ||
                     Shown(R().audioInfo))
            << trip;
        EXPECT_FALSE(R().playingVideo) << trip;
        EXPECT_EQ(runtime->GetScreen().ShownOrientation(), ScreenOrientation::Portrait) << trip;
        EXPECT_FALSE(Sent("Video_" + trip)) << "the player was never asked to prepare";
        EXPECT_FALSE(log->Contains("Trying to open video on path")) << trip;
        // Tap returns an empty string when the touch reaches its control, so a cover left behind
        // would show here. This is a real press that starts the router again, hence its place
        // after the other checks.
        EXPECT_EQ(Tap("TripView/MediaButton"), "") << "the menu takes touches again";
        log->Clear();
    }
}

// A failed opening must undo what the press set up, just as a normal end does: covers, notices,
// orientation and the playing flag.
TEST_F(MediaRouterTest, AVideoThatCannotBePlayedBringsTheMenuBack) {
    LoadMediaMenu({{{.name = "santorini", .duration = 0}}});  // a packed clip that cannot be opened
    OpenTrip("Santorini");
    PressMedia();
    runtime->RunFor(5);
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "cannot be played"));
    EXPECT_FALSE(R().playingVideo);
    EXPECT_FALSE(Shown(R().Blackout) || Shown(R().blackbgImage) || Shown(R().rotateInfo));
    EXPECT_EQ(runtime->GetScreen().ShownOrientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Tap("TripView/MediaButton"), "") << "the menu takes touches again";
}

TEST_F(MediaRouterTest, ACachedVideoThatDoesNotOpenIsMovedAsideAndDownloadedAgain) {
    LoadMediaMenu();
    const auto cached = net::WebAPI::VideosFolderIn(*runtime) / "quioto.mp4";
    std::filesystem::create_directories(cached.parent_path());
    std::ofstream(cached) << "<html>not a video</html>";
    // An empty optional tells the headless player that the address cannot be opened, whatever the
    // file holds. It has to be set before the press that leads to playback.
    headless->probeUrl = [](std::string_view) { return std::optional<double>(); };
    OpenTrip("Quioto");
    PressMedia();
    runtime->RunFor(6);
    EXPECT_FALSE(std::filesystem::exists(cached));
    // The damaged file is renamed, which frees its cached name: the next press finds nothing there
    // and downloads again instead of failing on the same file.
    EXPECT_TRUE(std::filesystem::exists(cached.string() + ".damaged"));
    EXPECT_FALSE(R().playingVideo);
    EXPECT_FALSE(Shown(R().Blackout));
    log->Clear();
    PressMedia();
    runtime->Frame();
    EXPECT_TRUE(log->Contains("Starting download on url"));
    EXPECT_TRUE(Shown("MediaRouter/DownloadProgress"));
}

// The flag is derived from the name on each call. The order true, false, true shows that an
// earlier value does not stick in either direction.
TEST_F(MediaRouterTest, PlayDirectVideoMarksTheMapFromTheMainMenu) {
    LoadMediaMenu();
    R().PlayDirectVideo("");
    EXPECT_TRUE(Shown(R().popUp->FakePopUp)) << "no name: the no-content notice";
    EXPECT_FALSE(R().playingVideo);
    R().popUp->FakePopUp->Deactivate();
    for (const auto& [name, fromMain] : {std::pair{"mapa.mp4", true}, {"santorini.mp4", false}, {"mapa.mp4", true}}) {
        R().PlayDirectVideo(name);
        EXPECT_EQ(manager->videoFromMainMenu, fromMain) << name;
        EXPECT_TRUE(R().playingVideo);
        EXPECT_FALSE(R().showSite);
        EXPECT_EQ(R().videoName, name);
        // Stops the started path and lets it settle, so that the next name meets an idle router.
        R().StopVideo();
        runtime->RunFor(0.5);
    }
}

// Here the router does not play the clip itself: it puts it into VideoLoader's static fields and
// loads the scene that reads them.
TEST_F(MediaRouterTest, OnAndroidAPackedClipGoesToTheVideoSceneAfterTheNotices) {
    runtime->GetPlatform().kind = engine::PlatformKind::Android;
    LoadMediaMenu();
    OpenTrip("Santorini");
    VideoLoader::videoPath = "kept";
    PressMedia();
    // The checks at 3.9 s and 4.1 s bracket the load, so one that came too early would fail as
    // well as one that came too late.
    runtime->RunFor(3.9);
    EXPECT_TRUE(loaded.empty());
    runtime->RunFor(0.2);
    EXPECT_EQ(loaded, (std::vector<std::string>{"VideoScene"})) << "about 4 s after the press";
    ASSERT_TRUE(VideoLoader::videoClip);
    EXPECT_EQ(VideoLoader::videoClip->name, "santorini");
    EXPECT_FALSE(VideoLoader::isStreaming);
    EXPECT_FALSE(VideoLoader::isAR);
    EXPECT_EQ(VideoLoader::videoPath, "kept") << "what the router does not write keeps its value";
    EXPECT_FALSE(Sent("Video_Santorini")) << "the usage event belongs to the in-place path";
}

// Maldivas is not among the three clips LoadMediaMenu gives the router. The panel is checked right
// after the tap, with no notices and no further frames between.
TEST_F(MediaRouterTest, OnAndroidAVideoThatIsNotPackedDownloadsAtOnce) {
    runtime->GetPlatform().kind = engine::PlatformKind::Android;
    LoadMediaMenu();
    OpenTrip("Maldivas");
    PressMedia();
    EXPECT_TRUE(Shown("MediaRouter/DownloadProgress"));
    EXPECT_EQ(PanelText(), "0%");
    EXPECT_FALSE(Shown(R().audioInfo)) << "no notices before the download";
    EXPECT_TRUE(log->Contains("Video contem no dicionario: False"));
}
