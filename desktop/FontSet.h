#pragma once
// std::string error;
// auto fonts = desktop::FontSet::Open(error);      // Noto Sans, else DejaVu Sans, from Debian
// hb_font_t* bold = fonts->Shaper(FontStyle::Bold);
//
// The app's typeface in its four styles: HarfBuzz fonts for shaping, at the font's own units
// (positions scale linearly to any size), and FreeType faces for drawing glyphs.
#include <array>
#include <filesystem>
#include <memory>
#include <string>

struct hb_font_t;
struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace desktop {

enum class FontStyle { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

inline FontStyle StyleOf(bool bold, bool italic) {
    return static_cast<FontStyle>((bold ? 1 : 0) + (italic ? 2 : 0));
}

class FontSet {
public:
    // VELUNOR_FONT_DIR may name a folder that holds NotoSans-{Regular,Bold,Italic,BoldItalic}.ttf.
    static std::unique_ptr<FontSet> Open(std::string& error);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    hb_font_t* Shaper(FontStyle style) const { return faces_[static_cast<int>(style)].shaper; }
    FT_FaceRec_* Face(FontStyle style) const { return faces_[static_cast<int>(style)].face; }
    // Font units per em, and the line metrics of the regular style in em.
    float UnitsPerEm(FontStyle style) const { return faces_[static_cast<int>(style)].unitsPerEm; }
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }   // positive, below the baseline
    float LineGap() const { return lineGap_; }
    const std::filesystem::path& File(FontStyle style) const { return faces_[static_cast<int>(style)].file; }

private:
    FontSet() = default;
    struct Slot {
        std::filesystem::path file;
        hb_font_t* shaper = nullptr;
        FT_FaceRec_* face = nullptr;
        float unitsPerEm = 1000;
    };
    FT_LibraryRec_* library_ = nullptr;
    std::array<Slot, 4> faces_{};
    float ascent_ = 0.9f, descent_ = 0.25f, lineGap_ = 0;
};

}  // namespace desktop
