/*
 * Turns styled runs of text into positioned glyphs and lines. Lay looks the request up in a cache
 * and calls Build on a miss; Measure takes the size from the same block, so measured and drawn
 * text agree. Build shapes the text between newlines, gathers glyphs into words, and moves a word
 * to the next line when it doesn't fit. The const methods share one shaping buffer and the cache,
 * so they must not run on two threads at once.
 */
#include "desktop/TextLayout.h"

#include <hb.h>

#include <algorithm>
#include <cstring>

namespace desktop {
namespace {

// A glyph before line breaking, with where a line may end after it.
struct Piece {
    PlacedGlyph glyph;
    float advance = 0;
    bool space = false;       // counts as trailing space at a line's end
    bool breakAfter = false;
};

// The key has to hold whatever Build reads from a run, colour included, since glyphs carry it. The
// length before the text keeps runs apart: "ab" then "c" differs from "a" then "bc". Bit 4 tells
// an unset colour from one equal to the default.
std::string CacheKey(const std::vector<engine::TextRun>& runs, float wrapWidth) {
    std::string key;
    key.append(reinterpret_cast<const char*>(&wrapWidth), sizeof wrapWidth);
    for (const engine::TextRun& r : runs) {
        char style[2 + sizeof(float) + 4 * sizeof(float) + 1];
        style[0] = static_cast<char>((r.bold ? 1 : 0) | (r.italic ? 2 : 0) | (r.color ? 4 : 0));
        style[1] = 0;
        std::memcpy(style + 2, &r.size, sizeof(float));
        const engine::Color c = r.color.value_or(engine::Color{});
        std::memcpy(style + 2 + sizeof(float), &c, 4 * sizeof(float));
        style[sizeof style - 1] = 0;
        key.append(style, sizeof style);
        key.append(std::to_string(r.text.size()));
        key.push_back(':');
        key.append(r.text);
    }
    return key;
}

}  // namespace

TextLayout::TextLayout(const FontSet& fonts) : fonts_(fonts), buffer_(hb_buffer_create()) {}

TextLayout::~TextLayout() {
    // Unregisters this object if it is the current measurer, which would otherwise point at a
    // destroyed one. A different current measurer is left in place.
    if (engine::TextMeasurer* current = const_cast<engine::TextMeasurer*>(&engine::TextMeasurer::Current()); current == this)
        engine::TextMeasurer::SetCurrent(nullptr);
    hb_buffer_destroy(buffer_);
}

engine::Vec2 TextLayout::Measure(const std::vector<engine::TextRun>& runs, float wrapWidth) const {
    return Lay(runs, wrapWidth)->size;
}

std::shared_ptr<const TextBlock> TextLayout::Lay(const std::vector<engine::TextRun>& runs, float wrapWidth) const {
    std::string key = CacheKey(runs, wrapWidth);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto block = Build(runs, wrapWidth);
    // Dropping the whole cache is harmless to callers, as their shared pointers keep the blocks
    // they hold alive.
    if (cache_.size() >= kCacheLimit) cache_.clear();
    cache_.emplace(std::move(key), block);
    return block;
}

std::shared_ptr<const TextBlock> TextLayout::Build(const std::vector<engine::TextRun>& runs, float wrapWidth) const {
    auto block = std::make_shared<TextBlock>();
    const float lineEm = fonts_.Ascent() + fonts_.Descent() + fonts_.LineGap();
    const float baselineEm = fonts_.LineGap() / 2 + fonts_.Ascent();

    float top = 0;
    std::vector<Piece> line;      // the glyphs placed on the current line so far
    float lineSize = 0;           // largest size on the line
    float x = 0;
    // Closes the current line: drops trailing spaces from its width but keeps their glyphs, moves
    // glyphs down to the baseline, and resets the line's state. The largest size sets the height;
    // a blank line uses sizeIfEmpty.
    auto endLine = [&](float sizeIfEmpty) {
        const float size = lineSize > 0 ? lineSize : sizeIfEmpty;
        TextLine l;
        l.first = block->glyphs.size();
        l.top = top;
        l.height = size * lineEm;
        const float baseline = top + size * baselineEm;
        float width = x;
        for (auto it = line.rbegin(); it != line.rend() && it->space; ++it) width -= it->advance;
        l.width = std::max(0.0f, width);
        for (Piece& p : line) {
            p.glyph.y += baseline;
            block->glyphs.push_back(p.glyph);
        }
        l.count = block->glyphs.size() - l.first;
        block->lines.push_back(l);
        block->size.x = std::max(block->size.x, l.width);
        top += l.height;
        line.clear();
        lineSize = 0;
        x = 0;
    };

    std::vector<Piece> word;      // glyphs since the last break opportunity
    float wordWidth = 0, wordInk = 0;   // with and without its trailing spaces
    float wordSize = 0;
    auto placeWord = [&] {
        if (word.empty()) return;
        // Trailing spaces don't count towards the limit: at x 70 with a limit of 100, a word 30
        // wide plus a space still fits. The test for an empty line lets an overlong word stand
        // alone without a blank line before it. A wrapWidth of 0 turns wrapping off.
        if (wrapWidth > 0 && !line.empty() && x + wordInk > wrapWidth + 0.01f) endLine(wordSize);
        for (Piece& p : word) {
            p.glyph.x += x;
            x += p.advance;
            lineSize = std::max(lineSize, p.glyph.size);
            line.push_back(p);
        }
        word.clear();
        wordWidth = wordInk = wordSize = 0;
    };

    bool any = false;
    float lastSize = runs.empty() ? 14 : runs.front().size;
    // The end of a run doesn't place the pending word, so a word that is partly bold wraps as one
    // piece.
    for (const engine::TextRun& run : runs) {
        any = true;
        lastSize = run.size;
        if (run.text == "\n") {
            placeWord();
            endLine(run.size);
            continue;
        }
        const FontStyle style = StyleOf(run.bold, run.italic);
        hb_font_t* font = fonts_.Shaper(style);
        const float scale = run.size / fonts_.UnitsPerEm(style);
        // Line breaks inside a run's text split it, as a <br> would.
        size_t start = 0;
        while (start <= run.text.size()) {
            size_t end = run.text.find('\n', start);
            const bool broken = end != std::string::npos;
            if (!broken) end = run.text.size();
            const std::string_view part(run.text.data() + start, end - start);
            if (!part.empty()) {
                hb_buffer_clear_contents(buffer_);
                hb_buffer_add_utf8(buffer_, part.data(), static_cast<int>(part.size()), 0, static_cast<int>(part.size()));
                // Clearing the buffer also resets direction, script and language, so they are set
                // again for each part.
                hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
                hb_buffer_set_script(buffer_, HB_SCRIPT_LATIN);
                hb_buffer_set_language(buffer_, hb_language_from_string("pt", -1));
                hb_shape(font, buffer_, nullptr, 0);
                unsigned count = 0;
                const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
                const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
                for (unsigned i = 0; i < count; ++i) {
                    // With UTF-8 input the cluster is a byte offset into part, so it can index the
                    // text directly.
                    const size_t at = info[i].cluster;
                    const bool space = at < part.size() && part[at] == ' ';
                    const bool zeroWidthSpace = part.substr(at, 3) == "\xE2\x80\x8B";
                    Piece p;
                    p.glyph.style = style;
                    p.glyph.glyph = info[i].codepoint;
                    p.glyph.size = run.size;
                    p.glyph.x = static_cast<float>(pos[i].x_offset) * scale;
                    // HarfBuzz offsets grow upwards, the block's y downwards.
                    p.glyph.y = -static_cast<float>(pos[i].y_offset) * scale;
                    p.glyph.color = run.color;
                    p.advance = static_cast<float>(pos[i].x_advance) * scale;
                    p.space = space;
                    p.breakAfter = space || zeroWidthSpace;
                    // The advance is taken in placeWord; the offset stays relative to the pen.
                    word.push_back(p);
                    wordWidth += p.advance;
                    if (!space) wordInk = wordWidth;
                    wordSize = std::max(wordSize, run.size);
                    if (p.breakAfter) placeWord();
                }
            }
            if (!broken) break;
            placeWord();
            endLine(run.size);
            start = end + 1;
        }
    }
    if (!any) return block;
    placeWord();
    // Empty text still gets one blank line, so it has a height. A final newline adds no further
    // line: "a\n" is one line, "a\n\nb" is three.
    if (!line.empty() || block->lines.empty()) endLine(lastSize);
    block->size.y = top;
    return block;
}

engine::Vec2 TextLayout::LineOrigin(const TextBlock& block, const TextLine& line, engine::TextAlign align, engine::Vec2 box) {
    const int a = static_cast<int>(align);
    const int column = a % 3, row = a / 3;
    const float x = column == 0 ? 0 : column == 1 ? (box.x - line.width) / 2 : box.x - line.width;
    const float y = row == 0 ? 0 : row == 1 ? (box.y - block.size.y) / 2 : box.y - block.size.y;
    return {x, y};
}

}  // namespace desktop
