/*
 * Round-trips small pictures through the decoder and the JPEG encoder. The PNG and WebP samples
 * are made in memory with libpng and libwebp themselves, so the decoder is checked against writers
 * other than the engine's own. Broken input has to come back as an empty result with an error
 * text, not as a picture.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <webp/encode.h>

#include <cstring>
#include <vector>

#include "engine/ImageDecoder.h"
#include "engine/ImageEncoder.h"

namespace {

// Two rows of two opaque RGBA pixels: red and green, then blue and a dark tone.
const std::vector<uint8_t> kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};

std::string Png() {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION, image.width = 2, image.height = 2, image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only stores the size needed; the second call fills a string of that
    // size.
    png_image_write_to_memory(&image, nullptr, &size, 0, kPixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, kPixels.data(), 0, nullptr);
    return out;
}

std::string Webp() {
    uint8_t* data = nullptr;
    // The stride is 2 pixels of 4 bytes, so 8. Lossless coding lets the test compare pixels
    // exactly. The buffer comes from libwebp's allocator, hence WebPFree once it is copied.
    const size_t size = WebPEncodeLosslessRGBA(kPixels.data(), 2, 2, 8, &data);
    std::string out(reinterpret_cast<char*>(data), size);
    WebPFree(data);
    return out;
}

// A JPEG with detail in every row, so that its scan is long and a cut falls inside it.
std::string NoisyJpeg() {
    std::vector<uint8_t> rgba(128 * 128 * 4);
    uint32_t seed = 1;
    for (auto& byte : rgba) byte = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    return *engine::EncodeJpeg(engine::Texture::FromRgba(128, 128, rgba), 75);
}

}  // namespace

TEST(ImageDecoder, DecodesPngAndWebpAndRefusesTheRest) {
    for (const std::string& bytes : {Png(), Webp()}) {
        auto texture = engine::DecodeImage(bytes);
        ASSERT_TRUE(texture) << texture.Error();
        EXPECT_EQ(texture->width, 2);
        EXPECT_EQ(texture->height, 2);
        EXPECT_EQ(*texture->pixels, kPixels);
    }
    for (const std::string& bad : {std::string("{\"data\":[]}"), std::string(), Png().substr(0, 30),
                                   Webp().substr(0, 14), std::string("\xFF\xD8\xFF\xE0 broken", 11),
                                   NoisyJpeg().substr(0, NoisyJpeg().size() / 2)}) {
        auto texture = engine::DecodeImage(bad);
        EXPECT_FALSE(texture);
        EXPECT_FALSE(texture.Error().empty());
    }
}

TEST(ImageEncoder, EncodesAJpegThatDecodesToTheSamePicture) {
    std::vector<uint8_t> rgba(64 * 32 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 1] = 120, rgba[i + 2] = 40, rgba[i + 3] = 255;
    const auto jpeg = engine::EncodeJpeg(engine::Texture::FromRgba(64, 32, rgba), 75);
    ASSERT_TRUE(jpeg) << jpeg.Error();
    EXPECT_EQ(jpeg->substr(0, 3), "\xFF\xD8\xFF");
    const auto back = engine::DecodeImage(*jpeg);
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(back->width, 64);
    EXPECT_EQ(back->height, 32);
    // JPEG is lossy, so even a flat colour may come back a few levels off.
    EXPECT_NEAR(back->Pixels()[0], 200, 4);
    EXPECT_NEAR(back->Pixels()[2], 40, 4);
    EXPECT_FALSE(engine::EncodeJpeg(engine::Texture{}, 75));
}
