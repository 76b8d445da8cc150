/*
 * An RGBA colour of floats, opaque white by default; unpacking 0xFF8800FF gives red 1, green
 * 136/255, blue 0 and alpha 1.
 */
#pragma once
// Color c = Color::FromRgba32(0xFF8800FF); c.a = 0.5f;
#include <cstdint>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static Color FromRgba32(uint32_t rgba) {
        auto c = [&](int shift) { return static_cast<float>((rgba >> shift) & 0xFF) / 255.0f; };
        return {c(24), c(16), c(8), c(0)};
    }
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace engine
