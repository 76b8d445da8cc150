// The camera tracker on a video painted here: reference pictures warped into a plain
// background at known poses, then taken out of view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <fstream>
#include <random>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "ar/cv/CameraTracker.h"
#include "ar/cv/PlanarDetector.h"
#include "tests/support/TestRuntime.h"

namespace {

using engine::Quat;
using engine::Vec3;

// Paints a short video from known poses, runs CameraTracker over it and compares each frame's
// sightings with the poses painted. WriteVideo turns a list of shots into a file, with Draw
// projecting each picture through a PinholeCamera built from the same size and field of view that
// the tracker test uses, so painted and measured poses are directly comparable. Two further tests
// work apart from that painted video: one counts PlanarDetector's finds in a clip made by an
// external program, the other reads the errors of sources that do not open.
constexpr int kWidth = 640, kHeight = 480;
constexpr double kFov = 60;

// The first Mat only wraps the texture's memory, and the const_cast is there because its
// constructor takes a non-const pointer; nothing writes through it. cvtColor allocates the result,
// so the returned picture does not depend on the texture staying alive.
cv::Mat BgrOf(const engine::Texture& t) {
    const cv::Mat rgba(t.height, t.width, CV_8UC4, const_cast<uint8_t*>(t.Pixels()));
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

// A room without much to recognise: a soft gradient with a few blurred blobs and grain.
cv::Mat Background() {
    cv::Mat img(kHeight, kWidth, CV_8UC3);
    // Both ramps stay inside a byte: blue runs from 90 to 169 (639 / 8 = 79) and green from 100 to
    // 159 (479 / 8 = 59).
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uint8_t>(90 + x / 8), static_cast<uint8_t>(100 + y / 8), 120);
    cv::circle(img, {120, 380}, 70, {60, 70, 80}, -1);
    cv::rectangle(img, {470, 40}, {600, 160}, {150, 150, 170}, -1);
    // The blur melts the outlines of the circle and the rectangle, which would otherwise offer
    // sharp corners to match. It has to come before the grain, or it would smooth that away too.
    cv::GaussianBlur(img, img, {0, 0}, 12);
    cv::Mat grain(img.size(), CV_8UC3);
    // The grain is unsigned, so negative draws saturate to 0 and the noise can only brighten a
    // pixel.
    cv::randn(grain, cv::Scalar::all(0), cv::Scalar::all(3));
    return img + grain;
}

// The picture faces the camera with its top up; `turn` then turns it in the camera's space.
TargetPose Facing(Vec3 position, Quat turn = {}) {
    // The picture lies flat in its local XZ plane, with +Z towards its top edge; -90 degrees about
    // X carries +Z to +Y and stands it up. That rotation is the right-hand factor, so it applies
    // first and `turn` acts about the camera's axes.
    return {position, turn * Quat::AngleAxis(-90, {1, 0, 0})};
}

void Draw(cv::Mat& frame, const ReferencePicture& ref, const TargetPose& pose, const PinholeCamera& camera) {
    const cv::Mat picture = BgrOf(ref.picture);
    const float hw = ref.width / 2, hh = ref.Height() / 2;
    const Vec3 local[4] = {{-hw, 0, hh}, {hw, 0, hh}, {hw, 0, -hh}, {-hw, 0, -hh}};  // top left, clockwise
    // Listed in the same order as `local`, because getPerspectiveTransform pairs the points by
    // index; a different order would mirror or twist the picture.
    std::vector<cv::Point2f> from{{0, 0}, {float(picture.cols), 0}, {float(picture.cols), float(picture.rows)},
                                  {0, float(picture.rows)}};
    std::vector<cv::Point2f> to;
    for (const Vec3& corner : local) {
        const cv::Point2d p = camera.Project(pose.position + pose.rotation * corner);
        to.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    // BORDER_TRANSPARENT leaves the pixels outside the warped picture as they were, which keeps
    // the background and any picture drawn earlier into the same frame.
    cv::warpPerspective(picture, frame, cv::getPerspectiveTransform(from, to), frame.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
}

float DegreesBetween(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value. The clamp below stops a dot
    // product rounded just above 1 from making acos return NaN. Example: a dot of 0.9986 is the
    // cosine of 3 degrees, so the result is 6 degrees, the limit used in the pose test.
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2 * std::acos(std::min(1.0f, dot)) * 180 / 3.14159265f;
}

// A run of identical frames. Pictures are drawn in list order, so a later one covers an earlier
// one where they overlap.
struct Shot {
    int frames;
    std::vector<std::pair<std::string, TargetPose>> pictures;  // none: nothing in view
};

class CameraTrackerTest : public velunor_test::RuntimeTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the database is loaded through `runtime`. A failed
        // load is fatal here, and gtest then skips the test body, so the tests can use `database`
        // without checking it.
        RuntimeTest::SetUp();
        auto loaded = TargetDatabase::Load(runtime->GetResources());
        ASSERT_TRUE(loaded) << loaded.Error();
        database = *loaded;
    }

    std::string WriteVideo(const std::vector<Shot>& shots) {
        const std::string path = (folder->path() / "shots.avi").string();
        cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30, {kWidth, kHeight});
        EXPECT_TRUE(writer.isOpened());
        const PinholeCamera camera = PinholeCamera::FromFieldOfView(kWidth, kHeight, kFov);
        const cv::Mat background = Background();
        for (const Shot& shot : shots) {
            for (int i = 0; i < shot.frames; ++i) {
                cv::Mat frame = background.clone();
                // The result of Find is dereferenced directly, so each name in a shot must be one
                // the database holds.
                for (const auto& [name, pose] : shot.pictures) Draw(frame, *database->Find(name), pose, camera);
                writer.write(frame);
            }
        }
        // The writer is a local, so its destructor finishes the file on return, before the caller
        // hands the path to the tracker.
        return path;
    }

    std::shared_ptr<const TargetDatabase> database;
};

TEST_F(CameraTrackerTest, FindsFollowsAndLosesPicturesInAVideoAtTheirPoses) {
    const std::vector<Shot> shots = {
        {6, {{"Bilbao", Facing({0, 0, 0.45f})}}},
        {6, {{"Bilbao", Facing({0.06f, -0.03f, 0.5f}, Quat::AngleAxis(25, {0, 1, 0}))}}},
        {6, {{"Bilbao", Facing({-0.1f, 0.02f, 0.55f}, Quat::AngleAxis(20, {0, 0, 1}))},
             {"Velas", Facing({0.12f, 0, 0.6f}, Quat::AngleAxis(-15, {1, 0, 0}))}}},
        {8, {}},
    };
    auto opened = CameraTracker::Open(database, {.source = WriteVideo(shots), .horizontalFieldOfView = kFov,
                                                 .loopVideo = false, .paceVideo = false});
    ASSERT_TRUE(opened) << opened.Error();
    CameraTracker& tracker = **opened;
    // The option is the horizontal angle while FieldOfView() is expected to be the vertical one:
    // the focal length is 320 / tan(30°) = 554.3 pixels, and 2 * atan(240 / 554.3) gives about
    // 46.8 degrees.
    EXPECT_NEAR(tracker.FieldOfView(), 2 * std::atan(240 / (320 / std::tan(30 * 3.14159265 / 180))) * 180 / 3.14159265, 0.01);

    // Video frame number -> what was said about it.
    std::vector<std::vector<TargetSighting>> said;
    TrackerUpdate update;
    // The video has 6 + 6 + 6 + 8 = 26 frames; the limit of 40 leaves room for polls that deliver
    // nothing and still ends the loop if the tracker never does.
    for (int frame = 0; frame < 40 && !tracker.Ended(); ++frame) {
        runtime->Frame();
        update = {};
        // Only a poll that raises the delivery count adds an entry, which keeps the index in
        // `said` equal to the video frame number that the checks below rely on.
        const size_t before = tracker.FramesDelivered();
        tracker.Poll(update);
        if (tracker.FramesDelivered() > before) {
            said.push_back(update.sightings);
            ASSERT_TRUE(update.picture);
            EXPECT_EQ(update.picture->width, kWidth);
        }
    }
    ASSERT_EQ(said.size(), 26u) << "one delivery per frame of the video";

    int index = 0;
    for (const Shot& shot : shots) {
        // `index` runs on across the shots, so the first frame of each shot is checked as strictly
        // as the rest. At frame 6, for instance, Bilbao jumps and turns 25 degrees and must be
        // reported at the new pose at once.
        for (int i = 0; i < shot.frames; ++i, ++index) {
            const auto& sightings = said[index];
            for (const auto& picture : shot.pictures) {
                const std::string& name = picture.first;
                const TargetPose& pose = picture.second;
                auto it = std::find_if(sightings.begin(), sightings.end(),
                                       [&](const TargetSighting& s) { return s.target == name && s.tracked; });
                ASSERT_NE(it, sightings.end()) << name << " not seen in video frame " << index;
                EXPECT_LT((it->pose.position - pose.position).Length(), 0.015f) << name << " frame " << index;
                // A picture that faces the camera squarely leaves its tilt weakly seen: a few
                // degrees, as with any single-camera tracker.
                EXPECT_LT(DegreesBetween(it->pose.rotation, pose.rotation), 6.0f) << name << " frame " << index;
            }
            for (const TargetSighting& s : sightings) {
                const bool shown = std::any_of(shot.pictures.begin(), shot.pictures.end(),
                                               [&](const auto& p) { return p.first == s.target; });
                // A sighting with `tracked` false is the report of a loss and may name a picture
                // that is no longer shown; only tracked ones must match the shot.
                if (s.tracked) {
                    EXPECT_TRUE(shown) << s.target << " seen where it is not, frame " << index;
                }
            }
        }
    }
    // Out of view: lost after three frames without it, once, and never seen again.
    for (int i = 18; i < 26; ++i) {
        // Frames 18, 19 and 20 are the first three empty ones, so the loss is due at 20 and at no
        // other frame.
        const bool lostHere = i == 20;
        for (const char* name : {"Bilbao", "Velas"}) {
            const bool lost = std::any_of(said[i].begin(), said[i].end(),
                                          [&](const TargetSighting& s) { return s.target == name && !s.tracked; });
            EXPECT_EQ(lost, lostHere) << name << " frame " << i;
        }
    }
}

TEST_F(CameraTrackerTest, APictureFilmedOnATableIsNeverTakenForAnother) {
    // The pictures share their ladder border, and a few matches on it once made a weak
    // second picture at the place of the one in view: Roteiro, in the video's 15th second,
    // which is searched (every frame would take half a minute).
    const std::string video = (folder->path() / "lisboa.avi").string();
    // The command goes through the shell; the single quotes keep the temporary folder's path
    // together as one argument.
    const std::string paint = std::string(VELUNOR_AR_VIDEO) + " " + VELUNOR_AR_PICTURES + "/Lisboa.png '" + video + "' 16";
    ASSERT_EQ(std::system(paint.c_str()), 0) << paint;
    cv::VideoCapture capture(video, cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened());
    PlanarDetector detector(*database, PinholeCamera::FromFieldOfView(1280, 720, 60));
    std::map<std::string, int> seen;  // frames in which each picture was found
    cv::Mat frame, gray;
    // Frames are read in sequence, so the first 420 are decoded and dropped and 420 to 449 are
    // searched, 30 in all. A clip that ends early leaves the count of Lisboa below 30 and fails
    // the test.
    for (int i = 0; i < 450 && capture.read(frame); ++i) {
        if (i < 420) continue;
        cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
        for (const Detection& d : detector.Detect(gray)) ++seen[d.target];
    }
    EXPECT_EQ(seen["Lisboa"], 30) << "in each frame searched";
    // With Lisboa removed, whatever remains is a false find, and each one gets its own failure
    // with its name and count.
    seen.erase("Lisboa");
    for (const auto& [name, frames] : seen) ADD_FAILURE() << name << " found in " << frames << " frames of a video of Lisboa";
}

TEST_F(CameraTrackerTest, ASourceThatDoesNotOpenSaysWhy) {
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before the tracker tries to open it.
    std::ofstream(folder->path() / "notes.avi") << "not a video";
    struct Case { std::string source; std::string says; };
    const Case cases[] = {
        {(folder->path() / "absent.avi").string(), "cannot be opened; check the path"},
        {(folder->path() / "notes.avi").string(), "cannot be opened; check the path"},
        {"/dev/video97", "the camera /dev/video97 cannot be opened"},
    };
    for (const Case& c : cases) {
        auto opened = CameraTracker::Open(database, {.source = c.source});
        // This one is fatal because the next line reads Error(), which only makes sense for a
        // failed open.
        ASSERT_FALSE(opened) << c.source;
        EXPECT_NE(opened.Error().find(c.says), std::string::npos) << opened.Error();
    }
}

}  // namespace
