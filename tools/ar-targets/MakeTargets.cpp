// velunor-ar-targets OUTPUT_FOLDER
//
// Paints the printed AR pictures of assets/ar/ and their list, targets.json. Each picture is
// drawn from a fixed seed, so running it again gives the same files: shapes, strokes and
// letters in the picture's own colours, with a border, dense in corners and edges so that
// ORB finds plenty of features, and no two alike.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

struct Design {
    const char* name;
    unsigned seed;
    cv::Scalar paper, ink1, ink2, ink3;  // BGR
    float width;                          // printed width, metres
};

const Design kDesigns[] = {
    {"Lisboa", 11, {230, 240, 250}, {140, 60, 20}, {40, 150, 230}, {30, 30, 30}, 0.20f},
    {"Bilbao", 23, {215, 225, 210}, {40, 110, 40}, {20, 20, 160}, {90, 90, 90}, 0.20f},
    {"Maldivas", 37, {250, 235, 200}, {170, 120, 0}, {60, 200, 240}, {120, 40, 10}, 0.20f},
    {"Velas", 41, {40, 30, 30}, {60, 180, 250}, {230, 230, 230}, {30, 80, 200}, 0.20f},
    {"Roteiro", 53, {245, 245, 245}, {20, 20, 20}, {200, 80, 160}, {60, 160, 60}, 0.20f},
    {"Farol", 67, {200, 215, 235}, {30, 40, 150}, {240, 240, 240}, {80, 50, 20}, 0.20f},
};

cv::Mat Paint(const Design& d) {
    const int w = 640, h = 480;
    cv::Mat img(h, w, CV_8UC3, d.paper);
    std::mt19937 rng(d.seed);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const cv::Scalar inks[] = {d.ink1, d.ink2, d.ink3};
    auto ink = [&] { return inks[uni(0, 2)]; };
    for (int i = 0; i < 70; ++i) {
        const cv::Point a(uni(0, w), uni(0, h));
        switch (uni(0, 4)) {
            case 0: cv::rectangle(img, a, a + cv::Point(uni(10, 90), uni(10, 90)), ink(), uni(0, 1) ? -1 : uni(2, 6)); break;
            case 1: cv::circle(img, a, uni(6, 50), ink(), uni(0, 1) ? -1 : uni(2, 6)); break;
            case 2: cv::line(img, a, {uni(0, w), uni(0, h)}, ink(), uni(2, 8)); break;
            case 3: {
                std::vector<cv::Point> poly;
                for (int k = 0; k < 3 + uni(0, 3); ++k) poly.emplace_back(a.x + uni(-60, 60), a.y + uni(-60, 60));
                cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, ink());
                break;
            }
            default: {
                const std::string letters(1, static_cast<char>('A' + uni(0, 25)));
                cv::putText(img, letters, a, cv::FONT_HERSHEY_DUPLEX, 1.0 + uni(0, 20) / 10.0, ink(), uni(2, 5));
            }
        }
    }
    // A checker strip on one side tells the picture's orientation apart.
    for (int y = 0; y < h; y += 24)
        cv::rectangle(img, {0, y}, {24, y + 12}, d.ink3, -1);
    cv::putText(img, d.name, {60, h - 40}, cv::FONT_HERSHEY_TRIPLEX, 2.0, d.ink1, 5);
    cv::rectangle(img, {0, 0}, {w - 1, h - 1}, d.ink3, 10);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velunor-ar-targets OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::ofstream list(folder + "/targets.json");
    list << "[\n";
    bool first = true;
    for (const Design& d : kDesigns) {
        const std::string file = std::string(d.name) + ".png";
        if (!cv::imwrite(folder + "/" + file, Paint(d))) {
            std::fprintf(stderr, "velunor-ar-targets: cannot write %s/%s\n", folder.c_str(), file.c_str());
            return 1;
        }
        list << (first ? "" : ",\n") << "  {\"name\": \"" << d.name << "\", \"picture\": \"ar/" << file
             << "\", \"width\": " << d.width << "}";
        first = false;
    }
    list << "\n]\n";
    return list ? 0 : 1;
}
