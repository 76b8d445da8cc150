// velunor-ar-video PICTURE.png OUTPUT.avi [SECONDS]
//
// Paints a 1280 x 720 video for `velunor --ar-source`: a printed picture (20 cm wide) lying
// on a table before a camera of 60 degrees across, drifting and turning slowly, then out of
// view for the last second, so that the AR scene finds it, follows it and loses it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFps = 30;
constexpr double kPi = 3.14159265358979;

// A wooden table top: warm stripes, blurred, with grain, and little for ORB to find.
cv::Mat Table() {
    cv::Mat img(kHeight, kWidth, CV_8UC3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double wave = 12 * std::sin(y / 23.0 + 3 * std::sin(x / 310.0));
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uint8_t>(60 + wave), cv::saturate_cast<uint8_t>(95 + wave),
                                                cv::saturate_cast<uint8_t>(140 + wave + y / 20));
        }
    cv::GaussianBlur(img, img, {0, 0}, 4);
    cv::Mat grain(img.size(), CV_8UC3);
    cv::randn(grain, cv::Scalar::all(0), cv::Scalar::all(3));
    return img + grain;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: velunor-ar-video PICTURE.png OUTPUT.avi [SECONDS]\n");
        return 2;
    }
    const cv::Mat picture = cv::imread(argv[1], cv::IMREAD_COLOR);
    if (picture.empty()) {
        std::fprintf(stderr, "velunor-ar-video: cannot read %s\n", argv[1]);
        return 1;
    }
    const double seconds = argc == 4 ? std::atof(argv[3]) : 6;
    if (!(seconds >= 2 && seconds <= 600)) {
        std::fprintf(stderr, "velunor-ar-video: SECONDS must be between 2 and 600\n");
        return 2;
    }
    cv::VideoWriter writer(argv[2], cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kFps, {kWidth, kHeight});
    if (!writer.isOpened()) {
        std::fprintf(stderr, "velunor-ar-video: cannot write %s\n", argv[2]);
        return 1;
    }
    const double focal = kWidth / 2.0 / std::tan(30 * kPi / 180);
    const double halfWidth = 0.1, halfHeight = halfWidth * picture.rows / picture.cols;
    const cv::Mat table = Table();
    const int frames = static_cast<int>(seconds * kFps), shownFrames = frames - kFps;
    const std::vector<cv::Point2f> from{{0, 0}, {float(picture.cols), 0}, {float(picture.cols), float(picture.rows)},
                                        {0, float(picture.rows)}};
    for (int i = 0; i < frames; ++i) {
        cv::Mat frame = table.clone();
        if (i < shownFrames) {
            const double t = static_cast<double>(i) / kFps;
            // Camera space: x right, y down, z ahead. The picture tilts back 35 degrees, as on
            // a table seen from a chair, and turns a little about its own normal.
            const double cx = 0.04 * std::sin(t * 0.9), cy = 0.01 * std::sin(t * 1.3), cz = 0.42 + 0.04 * std::sin(t * 0.6);
            const double tilt = 35 * kPi / 180, turn = 10 * kPi / 180 * std::sin(t * 0.7);
            std::vector<cv::Point2f> to;
            const double corners[4][2] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}};
            for (const auto& c : corners) {
                const double u = c[0] * std::cos(turn) - c[1] * std::sin(turn), v = c[0] * std::sin(turn) + c[1] * std::cos(turn);
                const double x = cx + u, y = cy + v * std::cos(tilt), z = cz - v * std::sin(tilt);  // the top further away
                to.emplace_back(static_cast<float>(kWidth / 2.0 + focal * x / z), static_cast<float>(kHeight / 2.0 + focal * y / z));
            }
            cv::warpPerspective(picture, frame, cv::getPerspectiveTransform(from, to), frame.size(), cv::INTER_LINEAR,
                                cv::BORDER_TRANSPARENT);
        }
        writer.write(frame);
    }
    return 0;
}
