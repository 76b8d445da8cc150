/*
 * Finds a font family that has all four style files on disk and opens each file twice, as a
 * FreeType face for drawing and as a HarfBuzz font for shaping. Open tries the candidate folders
 * in order and fills the slots in FontStyle order. A failure puts a message in error and returns
 * null, and the half-filled set's destructor frees what was loaded by then.
 */
#include "desktop/FontSet.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <cstdlib>
#include <vector>

namespace desktop {
namespace {

struct Family {
    std::filesystem::path folder;
    // Indexed by FontStyle's values: regular, bold, italic, bold italic.
    std::array<const char*, 4> files;
};

std::vector<Family> Candidates() {
    std::vector<Family> out;
    const std::array<const char*, 4> noto{"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf", "NotoSans-BoldItalic.ttf"};
    // Tried first when set and not empty; a folder that lacks one of the four files is passed over
    // for the next.
    if (const char* dir = std::getenv("VELUNOR_FONT_DIR"); dir && *dir) out.push_back({dir, noto});
    out.push_back({"/usr/share/fonts/truetype/noto", noto});
    out.push_back({"/usr/share/fonts/truetype/dejavu",
                   {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}});
    return out;
}

}  // namespace

std::unique_ptr<FontSet> FontSet::Open(std::string& error) {
    const Family* chosen = nullptr;
    // Held in a local because chosen points into it until the faces are loaded.
    const auto candidates = Candidates();
    for (const Family& family : candidates) {
        bool all = true;
        for (const char* f : family.files) all = all && std::filesystem::is_regular_file(family.folder / f);
        if (all) { chosen = &family; break; }
    }
    if (chosen == nullptr) {
        error = "no font found: install fonts-noto-core or fonts-dejavu-core (scripts/bootstrap does)";
        return nullptr;
    }
    std::unique_ptr<FontSet> set(new FontSet());
    if (FT_Init_FreeType(&set->library_) != 0) {
        error = "FreeType could not start";
        return nullptr;
    }
    for (int i = 0; i < 4; ++i) {
        Slot& face = set->faces_[i];
        face.file = chosen->folder / chosen->files[i];
        if (FT_New_Face(set->library_, face.file.c_str(), 0, &face.face) != 0) {
            error = "cannot read the font " + face.file.string();
            return nullptr;
        }
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(face.file.c_str());
        if (blob == nullptr) {
            error = "cannot read the font " + face.file.string();
            return nullptr;
        }
        hb_face_t* hbFace = hb_face_create(blob, 0);
        // The face holds its own reference to the blob, and the font below one to the face, so the
        // local references can go at once.
        hb_blob_destroy(blob);
        face.unitsPerEm = static_cast<float>(hb_face_get_upem(hbFace));
        face.shaper = hb_font_create(hbFace);
        hb_face_destroy(hbFace);
        const int upem = static_cast<int>(face.unitsPerEm);
        // With the scale equal to the em, shaping yields font units: at 1000 units per em, an
        // advance of 500 is half an em.
        hb_font_set_scale(face.shaper, upem, upem);
    }
    hb_font_extents_t extents{};
    if (hb_font_get_h_extents(set->faces_[0].shaper, &extents)) {
        const float upem = set->faces_[0].unitsPerEm;
        set->ascent_ = static_cast<float>(extents.ascender) / upem;
        // HarfBuzz gives a descender below the baseline as negative: -250 at 1000 units per em is
        // stored as 0.25.
        set->descent_ = static_cast<float>(-extents.descender) / upem;
        set->lineGap_ = static_cast<float>(extents.line_gap) / upem;
    }
    return set;
}

FontSet::~FontSet() {
    for (Slot& face : faces_) {
        if (face.shaper) hb_font_destroy(face.shaper);
        // Faces go before the library, because closing the library destroys its remaining faces
        // and would leave these pointers dangling.
        if (face.face) FT_Done_Face(face.face);
    }
    if (library_) FT_Done_FreeType(library_);
}

}  // namespace desktop
