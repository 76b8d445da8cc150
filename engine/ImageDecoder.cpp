#include "engine/ImageDecoder.h"

#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <cstring>
#include <vector>

namespace engine {
namespace {

// Refuses pictures whose pixels would not fit a sane amount of memory.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

bool SizeOk(long long w, long long h, std::string& error) {
    if (w <= 0 || h <= 0 || w * h > kMaxPixels) {
        error = "the picture's size " + std::to_string(w) + "x" + std::to_string(h) + " is not supported";
        return false;
    }
    return true;
}

std::optional<engine::Texture> DecodeJpeg(std::string_view bytes, std::string& error) {
    tjhandle tj = tjInitDecompress();
    if (!tj) {
        error = "the JPEG decoder could not start";
        return std::nullopt;
    }
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::optional<engine::Texture> out;
    if (tjDecompressHeader3(tj, data, bytes.size(), &w, &h, &subsampling, &colorspace) != 0) {
        error = std::string("the JPEG picture is damaged: ") + tjGetErrorStr2(tj);
    } else if (SizeOk(w, h, error)) {
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        if (tjDecompress2(tj, data, bytes.size(), rgba.data(), w, 0, h, TJPF_RGBA, 0) != 0 &&
            tjGetErrorCode(tj) == TJERR_FATAL) {
            error = std::string("the JPEG picture is damaged: ") + tjGetErrorStr2(tj);
        } else {
            out = engine::Texture::FromRgba(w, h, std::move(rgba));
        }
    }
    tjDestroy(tj);
    return out;
}

std::optional<engine::Texture> DecodePng(std::string_view bytes, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("the PNG picture is damaged: ") + image.message;
        return std::nullopt;
    }
    if (!SizeOk(image.width, image.height, error)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = std::string("the PNG picture is damaged: ") + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return engine::Texture::FromRgba(int(image.width), int(image.height), std::move(rgba));
}

std::optional<engine::Texture> DecodeWebp(std::string_view bytes, std::string& error) {
    auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int w = 0, h = 0;
    if (!WebPGetInfo(data, bytes.size(), &w, &h)) {
        error = "the WebP picture is damaged";
        return std::nullopt;
    }
    if (!SizeOk(w, h, error)) return std::nullopt;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    if (!WebPDecodeRGBAInto(data, bytes.size(), rgba.data(), rgba.size(), w * 4)) {
        error = "the WebP picture is damaged";
        return std::nullopt;
    }
    return engine::Texture::FromRgba(w, h, std::move(rgba));
}

}  // namespace

std::optional<engine::Texture> DecodeImage(std::string_view bytes, std::string& error) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") return DecodeJpeg(bytes, error);
    if (bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n") return DecodePng(bytes, error);
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") return DecodeWebp(bytes, error);
    error = "the answer is not a picture (expected JPEG, PNG or WebP, got " + std::to_string(bytes.size()) + " bytes of something else)";
    return std::nullopt;
}

}  // namespace engine
