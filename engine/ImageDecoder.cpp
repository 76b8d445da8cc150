/*
 * Decodes JPEG, PNG or WebP bytes held in memory into an RGBA texture. DecodeImage chooses the
 * decoder by the leading bytes, not by a file name or declared type. Each decoder reads the header
 * first, has SizeOk check the dimensions, and only then allocates and decodes the pixels. Bad
 * input comes back as a Failure with a readable reason.
 */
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

Result<> SizeOk(long long w, long long h) {
    // Multiplying as long long keeps two int sizes from overflowing. 8192x8192 is exactly the
    // limit and passes, at 256 MiB of RGBA; one more column is refused.
    if (w <= 0 || h <= 0 || w * h > kMaxPixels)
        return Failure("the picture's size " + std::to_string(w) + "x" + std::to_string(h) + " is not supported");
    return Result<>::Ok();
}

Result<Texture> DecodeJpeg(std::string_view bytes) {
    tjhandle tj = tjInitDecompress();
    if (!tj) return Failure("the JPEG decoder could not start");
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The branches below assign to this result instead of returning, so the single tjDestroy at
    // the end serves them all.
    Result<Texture> out = Failure("the JPEG picture is damaged");
    if (tjDecompressHeader3(tj, data, bytes.size(), &w, &h, &subsampling, &colorspace) != 0) {
        out = Failure(std::string("the JPEG picture is damaged: ") + tjGetErrorStr2(tj));
    } else if (auto size = SizeOk(w, h); !size) {
        out = Failure(size.Error());
    } else {
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        // Warnings pass, but not the one for data that ends early: a picture cut short
        // decodes with its missing rows grey, and would be shown and kept that way.
        const bool decoded = tjDecompress2(tj, data, bytes.size(), rgba.data(), w, 0, h, TJPF_RGBA, 0) == 0;
        // Copied into a string while the handle lives, because the text belongs to the decoder.
        const std::string why = decoded ? std::string() : tjGetErrorStr2(tj);
        if (!decoded && (tjGetErrorCode(tj) == TJERR_FATAL || why.find("Premature end of JPEG file") != std::string::npos)) {
            out = Failure("the JPEG picture is damaged: " + why);
        } else {
            out = Texture::FromRgba(w, h, std::move(rgba));
        }
    }
    tjDestroy(tj);
    return out;
}

Result<Texture> DecodePng(std::string_view bytes) {
    png_image image;
    // libpng expects the struct zeroed, with its version set, before the read begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Failure(std::string("the PNG picture is damaged: ") + image.message);
    if (auto size = SizeOk(image.width, image.height); !size) {
        // A read that has begun but will not be finished must be freed here, or libpng's state
        // leaks.
        png_image_free(&image);
        return Failure(size.Error());
    }
    // Must come before PNG_IMAGE_SIZE, which works out the bytes from the format: 10x10 pixels
    // take 400 as RGBA.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, the layout the buffer was sized for.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        std::string why = std::string("the PNG picture is damaged: ") + image.message;
        png_image_free(&image);
        return Failure(std::move(why));
    }
    return Texture::FromRgba(int(image.width), int(image.height), std::move(rgba));
}

Result<Texture> DecodeWebp(std::string_view bytes) {
    auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int w = 0, h = 0;
    if (!WebPGetInfo(data, bytes.size(), &w, &h)) return Failure("the WebP picture is damaged");
    if (auto size = SizeOk(w, h); !size) return Failure(size.Error());
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    // The pixel limit checked above also keeps the row stride w * 4 within an int.
    if (!WebPDecodeRGBAInto(data, bytes.size(), rgba.data(), rgba.size(), w * 4))
        return Failure("the WebP picture is damaged");
    return Texture::FromRgba(w, h, std::move(rgba));
}

}  // namespace

Result<Texture> DecodeImage(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") return DecodeJpeg(bytes);
    if (bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1A\n") return DecodePng(bytes);
    // Bytes 4 to 7 hold a length that differs between files, so they are skipped. The size test
    // comes first because substr throws when its start lies past the end.
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") return DecodeWebp(bytes);
    return Failure("the answer is not a picture (expected JPEG, PNG or WebP, got " + std::to_string(bytes.size()) +
                   " bytes of something else)");
}

}  // namespace engine
