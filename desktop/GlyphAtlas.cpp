/*
 * Rasterises glyphs on first request and packs them left to right on shelves in a square coverage
 * buffer. Find looks in the cache, draws a missing glyph through FreeType, reserves room and
 * widens the dirty rows for the caller's next upload. When no room is left the whole atlas is
 * emptied, so entry pointers and coordinates handed out earlier hold only while Generation stays
 * the same.
 */
#include "desktop/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace desktop {
namespace {
constexpr int kPadding = 1;
constexpr int kSolid = 4;   // the opaque square at the top left
}  // namespace

GlyphAtlas::GlyphAtlas(const FontSet& fonts, int size) : fonts_(fonts), size_(size), pixels_(static_cast<size_t>(size) * size) {
    Clear();
    // Clear counts itself as a restart, which the first filling is not.
    generation_ = 0;
}

void GlyphAtlas::Clear() {
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    for (int y = 0; y < kSolid; ++y) std::memset(&pixels_[static_cast<size_t>(y) * size_], 0xFF, kSolid);
    entries_.clear();
    shelfX_ = kSolid + kPadding;
    shelfY_ = 0;
    shelfHeight_ = kSolid;
    dirtyTop_ = 0;
    // All rows become dirty, since the wipe has to reach the GPU copy too.
    dirtyBottom_ = size_;
    ++generation_;
}

// Places a box at the end of the current shelf, or on a new shelf below when the row is full: at
// size 1024 with shelfX_ at 1000, a glyph 30 wide would need 1031, so it moves down. The padding
// keeps linear sampling from picking up a neighbour.
bool GlyphAtlas::Reserve(int width, int height, int& x, int& y) {
    if (width + kPadding > size_ || height + kPadding > size_) return false;
    if (shelfX_ + width + kPadding > size_) {
        shelfY_ += shelfHeight_ + kPadding;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height + kPadding > size_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width + kPadding;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

const GlyphAtlas::Entry* GlyphAtlas::Find(FontStyle style, uint32_t glyph, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    // The style takes bits 0 and 1, the size (at most 512) bits 2 to 11, and the glyph bits 16 and
    // up, so keys cannot collide: glyph 5 at size 42 in bold gives 327680 + 168 + 1 = 327849.
    const uint64_t key = (static_cast<uint64_t>(glyph) << 16) | (static_cast<uint64_t>(pixelSize) << 2) | static_cast<uint64_t>(style);
    if (auto it = entries_.find(key); it != entries_.end()) return &it->second;

    FT_Face face = fonts_.Face(style);
    Entry entry;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0 &&
        FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        entry.width = static_cast<int>(bitmap.width);
        entry.height = static_cast<int>(bitmap.rows);
        entry.left = face->glyph->bitmap_left;
        entry.top = face->glyph->bitmap_top;
        if (entry.width > 0 && entry.height > 0) {
            if (!Reserve(entry.width, entry.height, entry.x, entry.y)) {
                Clear();
                if (!Reserve(entry.width, entry.height, entry.x, entry.y)) return nullptr;
            }
            for (int row = 0; row < entry.height; ++row) {
                // FreeType's rows lie pitch bytes apart, which can differ from the width.
                const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                std::memcpy(&pixels_[static_cast<size_t>(entry.y + row) * size_ + entry.x], src, static_cast<size_t>(entry.width));
            }
            dirtyTop_ = std::min(dirtyTop_, entry.y);
            dirtyBottom_ = std::max(dirtyBottom_, entry.y + entry.height);
        }
    }
    // A glyph that cannot be drawn (or a space) is kept empty, so it is not tried every frame.
    return &entries_.emplace(key, entry).first->second;
}

}  // namespace desktop
