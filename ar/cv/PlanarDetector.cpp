#include "ar/cv/PlanarDetector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// OpenCV's camera looks along +z with y down; ours has y up. Flipping y on both sides of the
// rotation keeps it a rotation and keeps a picture's points where solvePnP put them.
TargetPose PoseFromOpenCv(const cv::Mat& rvec, const cv::Mat& tvec) {
    cv::Mat r;
    cv::Rodrigues(rvec, r);
    const double s[3] = {1, -1, 1};
    double m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = s[i] * r.at<double>(i, j) * s[j];
    // Rotation matrix to quaternion (Shepperd's method).
    double qw, qx, qy, qz;
    const double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        const double k = 0.5 / std::sqrt(trace + 1.0);
        qw = 0.25 / k;
        qx = (m[2][1] - m[1][2]) * k;
        qy = (m[0][2] - m[2][0]) * k;
        qz = (m[1][0] - m[0][1]) * k;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double k = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        qw = (m[2][1] - m[1][2]) / k;
        qx = 0.25 * k;
        qy = (m[0][1] + m[1][0]) / k;
        qz = (m[0][2] + m[2][0]) / k;
    } else if (m[1][1] > m[2][2]) {
        const double k = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        qw = (m[0][2] - m[2][0]) / k;
        qx = (m[0][1] + m[1][0]) / k;
        qy = 0.25 * k;
        qz = (m[1][2] + m[2][1]) / k;
    } else {
        const double k = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
        qw = (m[1][0] - m[0][1]) / k;
        qx = (m[0][2] + m[2][0]) / k;
        qy = (m[1][2] + m[2][1]) / k;
        qz = 0.25 * k;
    }
    // Our quaternions turn vectors the way the engine's Quat does; the matrix above is in
    // that same convention (columns are the picture's axes in camera space).
    TargetPose pose;
    pose.position = {static_cast<float>(tvec.at<double>(0)), static_cast<float>(-tvec.at<double>(1)),
                     static_cast<float>(tvec.at<double>(2))};
    pose.rotation = {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)};
    return pose;
}

// A homography that maps the picture's corners to a convex, non-degenerate quadrilateral.
bool PlausibleCorners(const std::vector<cv::Point2f>& corners) {
    if (!cv::isContourConvex(corners)) return false;
    return std::fabs(cv::contourArea(corners)) > 400.0;
}

cv::Point2f Centre(const std::vector<cv::Point2f>& corners) {
    cv::Point2f sum;
    for (const cv::Point2f& c : corners) sum += c;
    return sum / static_cast<float>(corners.size());
}

// Two printed pictures cannot lie at one place: the pictures share their border, so a few
// matches on the border of the one in view can make a weak second one over it.
bool Overlap(const Detection& a, const Detection& b) {
    return cv::pointPolygonTest(a.corners, Centre(b.corners), false) >= 0 ||
           cv::pointPolygonTest(b.corners, Centre(a.corners), false) >= 0;
}

}  // namespace

PinholeCamera PinholeCamera::FromFieldOfView(int width, int height, double horizontalDegrees) {
    PinholeCamera c;
    c.width = width;
    c.height = height;
    c.fx = c.fy = (width / 2.0) / std::tan(horizontalDegrees * kDeg / 2);
    c.cx = width / 2.0;
    c.cy = height / 2.0;
    return c;
}

double PinholeCamera::VerticalFieldOfView() const { return 2 * std::atan((height / 2.0) / fy) / kDeg; }

cv::Point2d PinholeCamera::Project(engine::Vec3 p) const {
    return {cx + fx * p.x / p.z, cy - fy * p.y / p.z};
}

cv::Mat GrayOf(const engine::Texture& texture) {
    if (texture.IsEmpty()) return {};
    const cv::Mat rgba(texture.height, texture.width, CV_8UC4, const_cast<uint8_t*>(texture.Pixels()));
    cv::Mat gray;
    cv::cvtColor(rgba, gray, cv::COLOR_RGBA2GRAY);
    return gray;
}

PlanarDetector::PlanarDetector(const TargetDatabase& database, PinholeCamera camera, DetectorOptions options)
    : camera_(camera), options_(options) {
    frameOrb_ = cv::ORB::create(options_.frameFeatures);
    pictureOrb_ = cv::ORB::create(options_.pictureFeatures);
    for (const ReferencePicture& picture : database.pictures) {
        const cv::Mat gray = GrayOf(picture.picture);
        if (gray.empty()) continue;
        Reference ref;
        ref.name = picture.name;
        ref.width = picture.width;
        ref.height = picture.Height();
        ref.pixelsWide = gray.cols;
        ref.pixelsHigh = gray.rows;
        pictureOrb_->detectAndCompute(gray, cv::noArray(), ref.keypoints, ref.descriptors);
        if (ref.descriptors.rows >= options_.minInliers) references_.push_back(std::move(ref));
    }
}

void PlanarDetector::Describe(const cv::Mat& gray, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors) {
    frameOrb_->detectAndCompute(gray, cv::noArray(), keypoints, descriptors);
}

std::vector<Detection> PlanarDetector::Detect(const cv::Mat& gray) {
    std::vector<Detection> found;
    std::vector<cv::KeyPoint> keys;
    cv::Mat descriptors;
    Describe(gray, keys, descriptors);
    if (descriptors.rows < options_.minInliers) return found;
    for (const Reference& ref : references_) {
        Detection d;
        if (Locate(ref, keys, descriptors, d)) found.push_back(std::move(d));
    }
    // The best supported first; one that lies over a better one is dropped.
    std::stable_sort(found.begin(), found.end(), [](const Detection& a, const Detection& b) { return a.inliers > b.inliers; });
    std::vector<Detection> kept;
    for (Detection& d : found)
        if (std::none_of(kept.begin(), kept.end(), [&](const Detection& k) { return Overlap(k, d); })) kept.push_back(std::move(d));
    return kept;
}

bool PlanarDetector::Locate(const Reference& ref, const std::vector<cv::KeyPoint>& frameKeys,
                            const cv::Mat& frameDescriptors, Detection& out) {
    std::vector<std::vector<cv::DMatch>> pairs;
    matcher_.knnMatch(ref.descriptors, frameDescriptors, pairs, 2);
    std::vector<cv::Point2f> from, to;
    for (const auto& p : pairs) {
        if (p.size() < 2 || p[0].distance >= options_.ratio * p[1].distance) continue;
        from.push_back(ref.keypoints[p[0].queryIdx].pt);
        to.push_back(frameKeys[p[0].trainIdx].pt);
    }
    if (static_cast<int>(from.size()) < options_.minInliers) return false;
    std::vector<unsigned char> mask;
    const cv::Mat h = cv::findHomography(from, to, cv::RANSAC, options_.ransacPixels, mask);
    if (h.empty()) return false;
    const float w = static_cast<float>(ref.pixelsWide), ht = static_cast<float>(ref.pixelsHigh);
    std::vector<cv::Point2f> corners{{0, 0}, {w, 0}, {w, ht}, {0, ht}}, projected;
    cv::perspectiveTransform(corners, projected, h);
    if (!PlausibleCorners(projected)) return false;

    // Refit on the inliers alone by least squares, then take the pose from a grid of the
    // picture's points through that homography: the fit averages the matches' noise, which a
    // pose from the raw matches would follow, most of all when the picture faces the camera.
    std::vector<cv::Point2f> inFrom, inTo;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i]) inFrom.push_back(from[i]), inTo.push_back(to[i]);
    if (static_cast<int>(inFrom.size()) < options_.minInliers) return false;
    const cv::Mat refined = cv::findHomography(inFrom, inTo, 0);
    if (refined.empty()) return false;
    std::vector<cv::Point2f> grid, seen;
    std::vector<cv::Point3f> object;
    for (int gy = 0; gy <= 4; ++gy) {
        for (int gx = 0; gx <= 4; ++gx) {
            const float u = gx / 4.0f, v = gy / 4.0f;
            grid.emplace_back(u * w, v * ht);
            object.emplace_back((u - 0.5f) * ref.width, 0.0f, (0.5f - v) * ref.height);
        }
    }
    cv::perspectiveTransform(grid, seen, refined);
    const cv::Matx33d k(camera_.fx, 0, camera_.cx, 0, camera_.fy, camera_.cy, 0, 0, 1);
    cv::Mat rvec, tvec;
    if (!cv::solvePnP(object, seen, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE)) return false;
    if (tvec.at<double>(2) <= 0) return false;  // behind the camera: a wrong solution
    out.target = ref.name;
    out.pose = PoseFromOpenCv(rvec, tvec);
    out.inliers = static_cast<int>(inFrom.size());
    out.corners = projected;
    return IsFinite(out.pose);
}
