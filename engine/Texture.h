#pragma once
// engine::Texture t = engine::Texture::Solid(1, 1, 0xffffffff);
// const uint8_t* first = t.Pixels();   // width * height RGBA8 pixels, rows top first
//
// A decoded picture. Copies share one immutable pixel buffer, so a texture is cheap to
// pass around and hand from a worker thread to the main thread.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct Texture {
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::vector<uint8_t>> pixels;  // width * height * 4 bytes, RGBA8

    bool IsEmpty() const { return width <= 0 || height <= 0 || !pixels; }
    const uint8_t* Pixels() const { return pixels ? pixels->data() : nullptr; }

    static Texture FromRgba(int width, int height, std::vector<uint8_t> rgba) {
        Texture t;
        t.width = width;
        t.height = height;
        t.pixels = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
        return t;
    }
    static Texture Solid(int width, int height, uint32_t rgba) {
        std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < bytes.size(); i += 4) {
            bytes[i] = uint8_t(rgba >> 24), bytes[i + 1] = uint8_t(rgba >> 16);
            bytes[i + 2] = uint8_t(rgba >> 8), bytes[i + 3] = uint8_t(rgba);
        }
        return FromRgba(width, height, std::move(bytes));
    }
};

}  // namespace engine
