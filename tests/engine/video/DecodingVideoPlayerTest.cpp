/*
 * Plays a generated one-second clip through DecodingVideoPlayer and checks what reaches the
 * texture, the event callbacks and the sound output. The player opens its source on a worker and
 * hands the result over during a later frame, so the tests step the runtime and wait on the
 * recorded events instead of expecting an answer straight after a call. SetUp subscribes to the
 * prepared, end and error callbacks, and their order in the shared list is what most waits depend
 * on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Runtime.h"
#include "engine/video/DecodingVideoPlayer.h"
#include "tests/support/Clips.h"
#include "tests/support/TestRuntime.h"

using namespace engine;

namespace {

// Keeps what a video hands to the platform's sound output.
class RecordingOutput : public AudioOutput {
public:
    int SampleRate() const override { return 48000; }
    int Channels() const override { return 2; }
    // The count is of single samples over both channels, so one second at this rate is 48000 * 2 =
    // 96000.
    void Queue(const int16_t*, size_t count) override { queued += count; }
    void Clear() override { ++clears; }
    size_t queued = 0;
    int clears = 0;
};

}  // namespace

class DecodingVideoPlayerTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // At 30 pictures a second for one second the file holds 30 pictures, the number the
        // playback test expects.
        clip = velunor_test::Clip("player-second", {"--size", "320x240", "--rate", "30", "--seconds", "1"});
        // A fatal failure in SetUp keeps the test body from running, so no test uses the player
        // while it is still null.
        ASSERT_FALSE(clip.empty()) << "tools/make-clip could not make the clip";
        player = LoadScene("S").CreateRoot("Screen")->Add<DecodingVideoPlayer>();
        player->decoderThreads = 2;
        player->onPrepared.Add([this](VideoPlayer&) { events.push_back("prepared"); });
        player->onEndReached.Add([this](VideoPlayer&) { events.push_back("end"); });
        player->onError.Add([this](VideoPlayer&, const std::string& why) { events.push_back("error: " + why); });
    }
    // Runs frames until `done`, at most `limit` of them.
    bool RunUntil(const std::function<bool()>& done, int limit = 600) {
        // The condition is tested before each frame and once more on return, so one already met
        // costs no frame and one met by the last allowed frame still counts.
        for (int i = 0; i < limit && !done(); ++i) runtime->Frame();
        return done();
    }

    std::filesystem::path clip;
    DecodingVideoPlayer* player = nullptr;
    // Callbacks in the order they came; errors carry the prefix "error: " before the player's
    // reason.
    std::vector<std::string> events;
};

TEST_F(DecodingVideoPlayerTest, AClipPreparesOnAWorkerAndPlaysEveryPictureToItsEnd) {
    player->SetUrl(clip.string());
    player->Prepare();
    // The frame is the hand-over point: until one runs, the player must not count as prepared,
    // however quickly the worker finishes.
    EXPECT_FALSE(player->IsPrepared()) << "opening happens on a worker";
    runtime->Frame();
    ASSERT_EQ(events, (std::vector<std::string>{"prepared"})) << "handed over in the next frame";
    ASSERT_TRUE(player->targetTexture);
    EXPECT_EQ(std::tie(player->targetTexture->width, player->targetTexture->height), std::make_tuple(320, 240));
    EXPECT_EQ(player->FramesShown(), 1) << "the first picture shows once prepared";
    EXPECT_DOUBLE_EQ(player->FrameRate(), 30);

    player->Play();
    const double started = runtime->GetClock().Time();
    const auto firstPixels = player->targetTexture->pixels;
    // "prepared" is already the first entry, so a second one means that the end or an error has
    // come.
    ASSERT_TRUE(RunUntil([&] { return events.size() > 1; }));
    EXPECT_EQ(events.back(), "end");
    EXPECT_EQ(player->FramesShown(), 30) << "every picture of the file was shown";
    // The tolerance is one and a half sixtieths of a second, 0.025, because the end can only be
    // noticed on a frame.
    EXPECT_NEAR(runtime->GetClock().Time() - started, 1.0, 1.5 / 60) << "on the frame clock, at the file's rate";
    EXPECT_NE(player->targetTexture->pixels, firstPixels);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_LE(player->QueuedFrames(), DecodingVideoPlayer::kQueuedFrames);

    // Played again, it starts over.
    player->Play();
    // The third event must be another "end": starting over may not announce "prepared" again.
    ASSERT_TRUE(RunUntil([&] { return events.size() > 2; }));
    EXPECT_EQ(events.back(), "end");
}

TEST_F(DecodingVideoPlayerTest, ARenderTextureKeepsItsSizeAndTheAspectModeLaysThePictureIn) {
    player->targetTexture = std::make_shared<Texture>(Texture{.width = 192, .height = 108});
    const auto target = player->targetTexture;
    // Fitted inside 192 x 108, the 320 x 240 picture is scaled by 0.45 to 144 x 108, which leaves
    // 24 columns on each side. The corner pixel read below lies in such a bar.
    player->aspect = VideoAspect::FitInside;
    player->SetUrl(clip.string());
    player->Play();
    // Waits for several pictures, so the texture has been refilled and not just filled once.
    ASSERT_TRUE(RunUntil([&] { return player->FramesShown() > 3; }));
    EXPECT_EQ(player->targetTexture, target) << "the same texture is refilled";
    EXPECT_EQ(std::tie(target->width, target->height), std::make_tuple(192, 108));
    const uint8_t* corner = target->Pixels();
    EXPECT_EQ(std::vector<uint8_t>(corner, corner + 4), (std::vector<uint8_t>{0, 0, 0, 255})) << "a bar at the side";
}

TEST_F(DecodingVideoPlayerTest, WhatCannotBePlayedIsReportedAsAnError) {
    const auto page = folder->path() / "portal.mp4";
    std::ofstream(page) << "<html><body>Entre na rede</body></html>";
    runtime->GetResources().SetAssetsFolder(folder->path());
    std::filesystem::create_directories(folder->path() / "videos");
    // The clip named "tour" is expected to be found as videos/tour.mp4 under the assets folder.
    std::filesystem::copy_file(clip, folder->path() / "videos" / "tour.mp4");
    struct Case {
        std::function<void()> source;
        bool plays;
        const char* what;
    };
    // One player goes through all the cases in turn, so a failed source must not stop a later one
    // from playing, and the last case must replace a source that is already playing.
    const Case cases[] = {
        {[&] { player->SetUrl((folder->path() / "missing.mp4").string()); }, false, "a missing file"},
        {[&] { player->SetUrl(page.string()); }, false, "a web page"},
        {[&] { player->SetUrl(""); }, false, "no address"},
        {[&] { player->SetClip(VideoClip{.name = "nowhere"}); }, false, "a clip that is not shipped"},
        {[&] { player->SetClip(VideoClip{.name = "tour"}); }, true, "a shipped clip, by name"},
        {[&] { player->SetUrl("file://" + clip.string()); }, true, "a file address"},
    };
    for (const Case& c : cases) {
        // Without this the previous case's event would end the wait below at once.
        events.clear();
        c.source();
        player->Play();
        ASSERT_TRUE(RunUntil([&] { return !events.empty(); }, 30)) << c.what;
        if (c.plays) {
            // The wait stops at the first event, long before the one-second clip ends, so nothing
            // but "prepared" can be in the list.
            EXPECT_EQ(events, (std::vector<std::string>{"prepared"})) << c.what;
            EXPECT_TRUE(player->IsPrepared());
        } else {
            ASSERT_EQ(events.size(), 1u) << c.what;
            EXPECT_EQ(events[0].rfind("error: ", 0), 0u) << c.what << ": " << events[0];
            EXPECT_FALSE(player->IsPrepared()) << c.what;
            EXPECT_FALSE(player->IsPlaying()) << c.what;
            // Drops the seven characters of "error: " to compare the bare reason.
            EXPECT_EQ(player->LastError(), events[0].substr(7));
        }
    }
}

TEST_F(DecodingVideoPlayerTest, StoppedWhilePreparingItNeverPreparesAndALoopGoesOn) {
    player->SetUrl(clip.string());
    player->Prepare();
    // Stops before any frame has run, so the worker's result, whenever it arrives, has to be
    // dropped.
    player->Stop();
    // Leaves several frames in which a late hand-over would show itself.
    runtime->RunFrames(5);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(player->IsPrepared());

    player->isLooping = true;
    // Play is called without Prepare after the stop, so it has to open the source itself.
    player->Play();
    runtime->RunFor(2.5);
    // In 2.5 seconds a one-second clip passes its end at about 1 and 2 seconds. A loop reports
    // each pass as an end yet keeps playing.
    EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 2);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_GT(player->FramesShown(), 10) << "the third time round is under way";
}

TEST_F(DecodingVideoPlayerTest, TheSoundGoesToThePlatformsOutputWhilePlaying) {
    auto output = std::make_shared<RecordingOutput>();
    // The test shares ownership of the output, so it can read the counters while the platform uses
    // it.
    runtime->GetPlatform().audioOutput = output;
    player->SetUrl(clip.string());
    player->Prepare();
    runtime->RunFrames(10);
    EXPECT_EQ(output->queued, 0u) << "nothing is heard before playing";
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return !player->IsPlaying(); }));
    // The 0.1 allows a tenth of a second, 9600 samples, either way.
    EXPECT_NEAR(static_cast<double>(output->queued) / (48000 * 2), 1.0, 0.1) << "a second of stereo at 48 kHz";
    player->Stop();
    EXPECT_GE(output->clears, 1);
}
