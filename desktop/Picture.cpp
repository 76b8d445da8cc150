/*
 * Writes RGBA frames as PNG files and shrinks them by averaging blocks of pixels. Both functions
 * expect tightly packed rows and leave their input untouched. WritePng reports failure through its
 * result and error; Shrink has no failure path, so its caller must pass a buffer of at least width
 * * height * 4 bytes.
 */
#include "desktop/Picture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace desktop {

bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        error = "there is no frame to write";
        return false;
    }
    std::error_code ec;
    // A failure here is not reported by itself; the write below then fails and names the file.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // A screenshot is opaque: what the screen shows.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) std::memcpy(&rgb[i], &rgba[j], 3);
    png_image image;
    // libpng's simplified API wants the struct zeroed and its version set before the write.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The stride is one row of three-byte pixels; being positive, it means the top row comes
    // first.
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), width * 3, nullptr)) {
        error = "cannot write " + file.string() + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

std::vector<uint8_t> Shrink(const std::vector<uint8_t>& rgba, int width, int height, float scale, int& outWidth, int& outHeight) {
    // The picture is never enlarged, and a factor of 0 or less becomes 0.01.
    scale = std::clamp(scale, 0.01f, 1.0f);
    outWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    outHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    if (outWidth == width && outHeight == height) return rgba;
    std::vector<uint8_t> out(static_cast<size_t>(outWidth) * outHeight * 4);
    const double sx = static_cast<double>(width) / outWidth, sy = static_cast<double>(height) / outHeight;
    for (int y = 0; y < outHeight; ++y) {
        // Source rows y0 up to but not including y1. Neighbouring ranges meet without a gap, and
        // each has at least one row, so n below is never 0. Shrinking 3 rows to 2 gives sy = 1.5
        // and the ranges 0 to 1 and 1 to 3.
        const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, std::min(height, static_cast<int>((y + 1) * sy)));
        for (int x = 0; x < outWidth; ++x) {
            const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, std::min(width, static_cast<int>((x + 1) * sx)));
            unsigned sum[4] = {0, 0, 0, 0};
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx)
                    for (int c = 0; c < 4; ++c) sum[c] += rgba[(static_cast<size_t>(yy) * width + xx) * 4 + c];
            // The division rounds down: a sum of 21 over 2 pixels gives 10.
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c) out[(static_cast<size_t>(y) * outWidth + x) * 4 + c] = static_cast<uint8_t>(sum[c] / n);
        }
    }
    return out;
}

}  // namespace desktop
