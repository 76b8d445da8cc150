#pragma once
// PlanarDetector detector(*database, PinholeCamera::FromFieldOfView(1280, 720, 60));
// for (const Detection& d : detector.Detect(grayFrame)) ...   // the pictures in view, with poses
//
// Finds the reference pictures in a camera frame: ORB features of the frame matched to each
// picture's (ratio test), a homography with RANSAC over the matches, and the picture's pose
// from solvePnP on the inliers with a pinhole camera. Poses come in the AR camera's space
// (x right, y up, z forward); a picture's own axes are x to its right, z to its top and y out
// of its face. One detector serves one thread at a time.
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include "ar/TargetDatabase.h"
#include "ar/TargetPose.h"

struct PinholeCamera {
    double fx = 0, fy = 0, cx = 0, cy = 0;
    int width = 0, height = 0;
    // Square pixels and the centre in the middle, from the horizontal field of view.
    static PinholeCamera FromFieldOfView(int width, int height, double horizontalDegrees);
    double VerticalFieldOfView() const;
    // Where a point of the AR camera's space lands in the frame (pixels, y down).
    cv::Point2d Project(engine::Vec3 point) const;
};

struct Detection {
    std::string target;
    TargetPose pose;
    int inliers = 0;
    std::vector<cv::Point2f> corners;  // the picture's corners in the frame, clockwise from its top left
};

struct DetectorOptions {
    int frameFeatures = 1500;     // ORB features looked for in a frame
    int pictureFeatures = 1000;   // and in each reference picture
    float ratio = 0.75f;          // Lowe's ratio test
    int minInliers = 15;
    double ransacPixels = 3.0;
};

class PlanarDetector {
public:
    PlanarDetector(const TargetDatabase& database, PinholeCamera camera, DetectorOptions options = {});

    // `gray` is an 8-bit single-channel frame of the camera's size.
    std::vector<Detection> Detect(const cv::Mat& gray);
    // Only the ORB step, for comparison.
    void Describe(const cv::Mat& gray, std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors);

    const PinholeCamera& Camera() const { return camera_; }
    // A new camera size (a source that delivers another size than it said).
    void SetCamera(PinholeCamera camera) { camera_ = camera; }

private:
    struct Reference {
        std::string name;
        float width = 0, height = 0;  // metres
        int pixelsWide = 0, pixelsHigh = 0;
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
    };
    bool Locate(const Reference& ref, const std::vector<cv::KeyPoint>& frameKeys, const cv::Mat& frameDescriptors,
                Detection& out);

    PinholeCamera camera_;
    DetectorOptions options_;
    cv::Ptr<cv::ORB> frameOrb_, pictureOrb_;
    cv::BFMatcher matcher_{cv::NORM_HAMMING};
    std::vector<Reference> references_;
};

// RGBA8 texture to an 8-bit gray picture.
cv::Mat GrayOf(const engine::Texture& texture);
