#pragma once
// desktop::TextLayout layout(*fonts);
// engine::TextMeasurer::SetCurrent(&layout);              // UI layout now measures with the font
// auto block = layout.Lay(engine::ParseRichText("<b>Olá</b> mundo", 40), 300);
//
// Rich-text runs shaped with HarfBuzz and broken into lines at spaces (and zero-width spaces)
// to a width, in canvas units. Results are kept for texts seen again, since layout measures
// and the renderer draws the same labels every frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/FontSet.h"
#include "engine/Math.h"
#include "engine/ui/Color.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/Text.h"

struct hb_buffer_t;

namespace desktop {

struct PlacedGlyph {
    FontStyle style = FontStyle::Regular;
    uint32_t glyph = 0;
    float size = 14;                   // units
    float x = 0, y = 0;                // pen position on the baseline; y grows downwards from the top
    std::optional<engine::Color> color;
};

struct TextLine {
    size_t first = 0, count = 0;       // glyphs of the line
    float width = 0;                   // without trailing spaces
    float top = 0, height = 0;
};

struct TextBlock {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    engine::Vec2 size;
};

class TextLayout : public engine::TextMeasurer {
public:
    explicit TextLayout(const FontSet& fonts);
    ~TextLayout() override;

    std::shared_ptr<const TextBlock> Lay(const std::vector<engine::TextRun>& runs, float wrapWidth) const;
    engine::Vec2 Measure(const std::vector<engine::TextRun>& runs, float wrapWidth) const override;

    // Where a line's pen starts inside a rectangle of this size (origin at its top left,
    // y downwards), for the alignment.
    static engine::Vec2 LineOrigin(const TextBlock& block, const TextLine& line, engine::TextAlign align, engine::Vec2 box);

    const FontSet& Fonts() const { return fonts_; }
    size_t CachedCount() const { return cache_.size(); }
    static constexpr size_t kCacheLimit = 2048;

private:
    std::shared_ptr<const TextBlock> Build(const std::vector<engine::TextRun>& runs, float wrapWidth) const;

    const FontSet& fonts_;
    hb_buffer_t* buffer_ = nullptr;
    mutable std::unordered_map<std::string, std::shared_ptr<const TextBlock>> cache_;
};

}  // namespace desktop
