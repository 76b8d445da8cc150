#include <gtest/gtest.h>

#include <png.h>
#include <webp/encode.h>

#include <cstring>
#include <vector>

#include "engine/ImageDecoder.h"

namespace {

const std::vector<uint8_t> kPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};

std::string Png() {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION, image.width = 2, image.height = 2, image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, kPixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, kPixels.data(), 0, nullptr);
    return out;
}

std::string Webp() {
    uint8_t* data = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(kPixels.data(), 2, 2, 8, &data);
    std::string out(reinterpret_cast<char*>(data), size);
    WebPFree(data);
    return out;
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
                                   Webp().substr(0, 14), std::string("\xFF\xD8\xFF\xE0 broken", 11)}) {
        auto texture = engine::DecodeImage(bad);
        EXPECT_FALSE(texture);
        EXPECT_FALSE(texture.Error().empty());
    }
}
