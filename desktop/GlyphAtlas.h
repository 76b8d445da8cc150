#pragma once
// desktop::GlyphAtlas atlas(fonts);
// const GlyphAtlas::Entry* e = atlas.Find(FontStyle::Bold, glyphId, 42);   // rasterised once
// if (atlas.IsDirty()) { upload atlas.Pixels() rows atlas.DirtyRows(); atlas.MarkClean(); }
//
// The glyphs drawn so far, rasterised by FreeType into one coverage picture (one byte a pixel)
// packed in shelves. Its first texels are opaque, so solid quads share the atlas's texture and
// batch with text. When it is full it starts over; the caller then redraws the frame.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "desktop/FontSet.h"

namespace desktop {

class GlyphAtlas {
public:
    struct Entry {
        int x = 0, y = 0, width = 0, height = 0;   // texels in the atlas (rows top first)
        int left = 0, top = 0;                     // bitmap offset from the pen, pixels (top: up)
    };

    explicit GlyphAtlas(const FontSet& fonts, int size = 1024);

    // Null only when the glyph cannot fit even an empty atlas.
    const Entry* Find(FontStyle style, uint32_t glyph, int pixelSize);
    // Where the opaque texels are, for solid quads.
    float SolidU() const { return 1.0f / static_cast<float>(size_); }
    float SolidV() const { return 1.0f / static_cast<float>(size_); }

    int Size() const { return size_; }
    const uint8_t* Pixels() const { return pixels_.data(); }
    bool IsDirty() const { return dirtyTop_ < dirtyBottom_; }
    int DirtyTop() const { return dirtyTop_; }
    int DirtyBottom() const { return dirtyBottom_; }
    void MarkClean() { dirtyTop_ = size_; dirtyBottom_ = 0; }
    // Counts the times it started over, so users can tell that old places are stale.
    int Generation() const { return generation_; }
    size_t GlyphCount() const { return entries_.size(); }

private:
    void Clear();
    bool Reserve(int width, int height, int& x, int& y);

    const FontSet& fonts_;
    int size_;
    std::vector<uint8_t> pixels_;
    std::unordered_map<uint64_t, Entry> entries_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    int dirtyTop_ = 0, dirtyBottom_ = 0;
    int generation_ = 0;
};

}  // namespace desktop
