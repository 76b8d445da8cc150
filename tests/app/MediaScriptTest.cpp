// A trip's video as a person meets it, driven by a script against the stand-in: open a trip,
// press the media button, let the download run, watch the video end, and get the menu back.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "ContentServerProcess.h"
#include "tests/support/Clips.h"
#include "tests/support/AppProcess.h"
#include "tests/support/TestRuntime.h"

namespace {

using Outcome = velunor_test::AppOutcome;

// The content origin reaches the app as an environment variable, and options are extra
// command-line switches, empty for the default platform.
Outcome RunApp(const velunor_test::TempFolder& folder, const std::string& script, const std::string& origin,
               const std::string& options = {}) {
    return velunor_test::RunAppScript(folder, script, "VELUNOR_CONTENT_ORIGIN=" + origin, options);
}

// Opens Maldivas from the options list and presses its media button.
const std::string kPressMaldivasMedia =
    "wait 2\n"
    "tap Menu/Canvas/Header/MenuButton\n"
    "wait 1\n"
    "tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/Header\n"
    "tap Menu/Canvas/OptionsMenu/Scroll/List/Viagens/Maldivas\n"
    "wait 1\n"
    "tap Menu/Canvas/TripView/MediaButton\n";

// The dump comes one frame after the press to catch the label while it still reads 0%; the await
// then lets the download finish and its panel close.
const std::string kOpenMaldivasAndPress = kPressMaldivasMedia +
    "frames 1\n"
    "dump Menu/Canvas/MediaRouter/DownloadProgress/Percent\n"
    "await Menu/Canvas/MediaRouter/DownloadProgress hidden 20\n";

// Files may grow to `bytes` at most while it lives, as under `ulimit -f`; the app started
// meanwhile inherits the limit.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. The hard limit keeps its saved value, because an
    // unprivileged process that lowers it cannot raise it again and the destructor could not
    // restore the old state. The limit also binds the test process itself, so keep the object's
    // scope short.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        const rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

class MediaScriptTest : public ::testing::Test {
protected:
    // One server and one copied clip serve the whole suite. If the clip could not be made, the
    // copy is skipped here and SetUp reports it.
    static void SetUpTestSuite() {
        server = std::make_unique<velunor_test::ContentServerProcess>();
        const auto clip = velunor_test::Clip("maldivas", {"--size", "320x240", "--seconds", "2", "--title", "Maldivas"});
        if (!clip.empty()) std::filesystem::copy_file(clip, server->DataDir() / "videos" / "maldivas_love.mp4");
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing server or clip
        // is not mistaken for a fault of the player.
        ASSERT_TRUE(server->IsRunning()) << server->Error();
        ASSERT_TRUE(std::filesystem::exists(server->DataDir() / "videos" / "maldivas_love.mp4")) << "tools/make-clip failed";
    }
    static inline std::unique_ptr<velunor_test::ContentServerProcess> server;
};

}  // namespace

// The last tap is a check of its own: a covered or hidden button fails the script, so status 0
// shows that the menu takes touches again after the video.
TEST_F(MediaScriptTest, ADownloadedTripVideoPlaysInPlaceToItsEndAndTheMenuComesBack) {
    velunor_test::TempFolder folder;
    const Outcome run = RunApp(folder,
                               kOpenMaldivasAndPress +
                                   "await Menu/Canvas/MediaRouter/VideoSurface shown 20\n"
                                   "wait 1\n"
                                   "dump Menu/Canvas/MediaRouter\n"
                                   "await Menu/Canvas/MediaRouter/VideoSurface hidden 20\n"
                                   "await Menu/Canvas/MediaRouter/BlackBackground hidden 5\n"
                                   "dump Menu/Canvas/MediaRouter\n"
                                   "tap Menu/Canvas/TripView/MediaButton\n",
                               server->BaseUrl());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Percent\n  Text  [text=\"0%\"]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("MediaRouter  [video playing"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[texture 1920x1080]"), std::string::npos) << "the surface shows the render texture" << run.output;
    // The clip lasts two seconds and 60 pictures are counted, which is 30 a second; the position
    // has gone back to 0.00.
    EXPECT_NE(run.output.find("[video stopped 0.00 s, 60 frames]"), std::string::npos) << "all 60 pictures shown\n" << run.output;
    EXPECT_NE(run.output.find("VideoSurface  [inactive]"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "data" / "videos" / "maldivas_love.mp4"));
}

// On this platform the video has a scene of its own. The script waits for its blackout to lift
// before dumping the player, then for its canvas to be gone and the menu's to be shown; the final
// tap needs a working menu.
TEST_F(MediaScriptTest, OnAndroidTheVideoPlaysInTheVideoSceneAndReturnsToTheMenu) {
    velunor_test::TempFolder folder;
    const Outcome run = RunApp(folder,
                               kOpenMaldivasAndPress +
                                   "await VideoScene/Canvas/Blackout hidden 20\n"
                                   "dump VideoScene/Player\n"
                                   "await VideoScene/Canvas gone 20\n"
                                   "await Menu/Canvas shown 5\n"
                                   "wait 2\n"
                                   "tap Menu/Canvas/Header/MenuButton\n",
                               server->BaseUrl(), "--platform android");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Player  [video playing"), std::string::npos) << run.output;
}

// A download that outgrows the file size limit fails like one on a full disk: the app goes on,
// the panel says so, and nothing is left in the videos folder.
TEST_F(MediaScriptTest, ADownloadPastTheFileSizeLimitFailsAndTheAppGoesOn) {
    velunor_test::TempFolder folder;
    // SetUp has already checked that this clip exists; file_size would throw without it.
    const auto clipBytes = std::filesystem::file_size(server->DataDir() / "videos" / "maldivas_love.mp4");
    Outcome run;
    {
        // Half the clip's size makes the write fail midway: a clip of 100000 bytes is cut off at
        // 50000. The braces lift the limit as soon as the app has ended.
        const FileSizeLimit limit(clipBytes / 2);
        // The plain press script is used because the longer one waits for the progress panel to
        // hide, and here the error text is read from that panel.
        run = RunApp(folder,
                     kPressMaldivasMedia +
                     "await-network 10\n"
                     "frames 2\n"
                     "dump Menu/Canvas/MediaRouter/DownloadProgress/Percent\n",
                     server->BaseUrl());
    }
    // Writing past the limit raises SIGXFSZ, which by default kills the process, so a zero status
    // shows that the app survived it.
    ASSERT_EQ(run.status, 0) << "the app was ended, not the download\n" << run.output;
    EXPECT_NE(run.output.find("Percent\n  Text  [text=\"Download Error\"]"), std::string::npos) << run.output;
    const auto videos = folder.path() / "data" / "videos";
    EXPECT_TRUE(std::filesystem::is_directory(videos));
    EXPECT_TRUE(std::filesystem::is_empty(videos)) << "no video and no temporary file is kept";
}
