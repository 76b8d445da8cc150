/*
 * Flattens the active canvases into one vertex and index list, split into batches that share a
 * texture and a clip. Build sorts the root canvases and Visit walks each tree, parents before
 * children, so later quads paint over earlier ones. Opacity and clip travel down by value in the
 * Walk, while clip_ holds the clip that AddQuad applies at that moment. Images and text both end
 * in AddQuad, where a null texture stands for the glyph atlas.
 */
#include "desktop/UiDrawList.h"

#include <algorithm>
#include <cmath>

#include "desktop/GlyphAtlas.h"
#include "desktop/TextLayout.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiClip.h"

namespace desktop {
namespace {

// Out-of-range values are clamped and the rest rounded to nearest: 0.5 gives 127.5, stored as 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Maps points of an object's rectangle space (units, relative to its pivot) to screen pixels.
struct Placement {
    engine::Vec3 origin, scale;
    // Must stay declared before turned, whose initialiser reads it.
    engine::Quat rotation;
    bool turned = false;
    explicit Placement(const engine::Object& o)
        : origin(o.WorldPosition()), scale(o.LossyScale()), rotation(o.WorldRotation()),
          turned(!(rotation == engine::Quat{})) {}
    engine::Vec2 operator()(float x, float y) const {
        // Scale comes first, then rotation, then the move: with origin (100, 50), scale 2 and no
        // rotation, (10, 5) lands on (120, 60).
        const engine::Vec3 local{x * scale.x, y * scale.y, 0};
        const engine::Vec3 p = turned ? rotation * local : local;
        return {origin.x + p.x, origin.y + p.y};
    }
};

}  // namespace

// Boxes that don't meet give a size of zero, not a negative one: 0 to 10 against 20 to 30 gives
// width 0. AddQuad drops quads under such a clip.
engine::UiBox Intersect(const engine::UiBox& a, const engine::UiBox& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void UiDrawList::Build(const engine::SceneManager& scenes, engine::Resources& resources, TextTools text) {
    resources_ = &resources;
    text_ = text;
    // A full atlas starts over while the frame is built; the quads made before then point at
    // glyphs that are gone, so the frame is built once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        vertices_.clear();
        indices_.clear();
        batches_.clear();
        const int generation = text.atlas != nullptr ? text.atlas->Generation() : 0;
        // Just canvases without a parent start a walk. A nested one is reached through its parent,
        // and starting from it too would draw it twice.
        std::vector<engine::Canvas*> canvases;
        for (engine::Canvas* c : scenes.FindAll<engine::Canvas>())
            if (c->IsActiveAndEnabled() && c->GetObject().GetParent() == nullptr) canvases.push_back(c);
        // Stable, so canvases with an equal sortOrder keep the order FindAll gave them.
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](const engine::Canvas* a, const engine::Canvas* b) { return a->sortOrder < b->sortOrder; });
        for (engine::Canvas* c : canvases) Visit(c->GetObject(), {});
        if (text.atlas == nullptr || text.atlas->Generation() == generation) break;
    }
}

void UiDrawList::AddQuad(const Quad& q, const std::shared_ptr<const engine::Texture>& texture) {
    if (clip_ && (clip_->width <= 0 || clip_->height <= 0)) return;
    // A quad can join just the newest batch, because joining an older one would change what paints
    // over what. Picture, text, same picture therefore makes three batches.
    const bool sameBatch = !batches_.empty() && batches_.back().texture == texture &&
                           batches_.back().clip.has_value() == clip_.has_value() &&
                           (!clip_ || (batches_.back().clip->x == clip_->x && batches_.back().clip->y == clip_->y &&
                                       batches_.back().clip->width == clip_->width &&
                                       batches_.back().clip->height == clip_->height));
    if (!sameBatch) batches_.push_back({texture, clip_, static_cast<uint32_t>(indices_.size()), 0});
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    // Corners run bottom left, bottom right, top right, top left, with y upwards. The bottom pair
    // takes v1, so v0 is the top edge of the picture.
    const float us[4] = {q.u0, q.u1, q.u1, q.u0}, vs[4] = {q.v1, q.v1, q.v0, q.v0};
    for (int i = 0; i < 4; ++i) {
        UiVertex v;
        v.x = q.corner[i].x;
        v.y = q.corner[i].y;
        v.u = us[i];
        v.v = vs[i];
        v.r = Byte(q.color.r), v.g = Byte(q.color.g), v.b = Byte(q.color.b), v.a = Byte(q.color.a);
        v.coverage = q.coverage ? 1.0f : 0.0f;
        vertices_.push_back(v);
    }
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    batches_.back().indexCount += 6;
}

// Since walk is a copy, changes made here reach the children but not the siblings. Group opacities
// multiply: 0.5 inside 0.5 gives 0.25.
void UiDrawList::Visit(engine::Object& o, Walk walk) {
    if (!o.IsActiveInTree()) return;
    if (const auto* group = o.Find<engine::CanvasGroup>(); group != nullptr && group->IsEnabled()) walk.alpha *= group->alpha;
    if (walk.alpha <= 0) return;   // nothing below can show
    // Set again for each object, as the subtree visited before may have left another clip. An
    // object's own scroll view or clip is added to walk after its components are drawn, so it cuts
    // the children alone.
    clip_ = walk.clip;

    engine::UiRect* rect = engine::RectOf(o);
    if (rect != nullptr) {
        const engine::UiBox r = rect->Rect();
        const Placement place(o);
        auto corners = [&](Quad& q, float x0, float y0, float x1, float y1) {
            q.corner[0] = place(x0, y0), q.corner[1] = place(x1, y0), q.corner[2] = place(x1, y1), q.corner[3] = place(x0, y1);
        };
        auto tinted = [&](engine::Color c) { c.a *= walk.alpha; return c; };
        // Points the four corners at one atlas spot, so a plain fill needs no texture of its own
        // and can share a batch with text. It overwrites u1, so it has to run after the fill is
        // set.
        auto solid = [&](Quad& q) {
            if (text_.atlas != nullptr) {
                q.u0 = q.u1 = text_.atlas->SolidU();
                q.v0 = q.v1 = text_.atlas->SolidV();
                q.coverage = true;
            }
        };
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            engine::Component* c = o.ComponentAt(i);
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* image = dynamic_cast<engine::Image*>(c)) {
                const engine::Color color = tinted(image->color);
                if (color.a <= 0) continue;
                // Fill cuts the picture from the right without squeezing it: 0.25 of a 200 wide
                // image draws 50 units and samples u from 0 to 0.25.
                const float fill = image->filled ? image->Fill() : 1.0f;
                if (fill <= 0) continue;
                Quad q;
                corners(q, r.x, r.y, r.x + r.width * fill, r.YMax());
                q.color = color;
                q.u1 = fill;
                auto picture = image->sprite.path.empty() ? nullptr : resources_->LoadPicture(image->sprite);
                if (!picture) solid(q);
                AddQuad(q, picture);
            } else if (auto* raw = dynamic_cast<engine::RawImage*>(c)) {
                const engine::Color color = tinted(raw->color);
                if (color.a <= 0) continue;
                Quad q;
                corners(q, r.x, r.y, r.XMax(), r.YMax());
                q.color = color;
                std::shared_ptr<const engine::Texture> texture = raw->texture;
                if (texture && texture->IsEmpty()) texture.reset();
                if (!texture) solid(q);
                AddQuad(q, texture);
            } else if (auto* text = dynamic_cast<engine::Text*>(c)) {
                AddText(o, *text, walk.alpha);
            }
        }
        // Scroll views and clips cut what lies below them.
        const engine::ScrollView* scroll = o.Find<engine::ScrollView>();
        const engine::UiClip* clip = o.Find<engine::UiClip>();
        const engine::UiRect* cut = nullptr;
        // An enabled scroll view takes precedence, and a clip on the same object is then not
        // consulted, even when Viewport() is null.
        if (scroll != nullptr && scroll->IsEnabled()) cut = scroll->Viewport();
        else if (clip != nullptr && clip->IsEnabled()) cut = rect;
        if (cut != nullptr) {
            const engine::UiBox box = cut->WorldRect();
            // Intersecting with the inherited clip means a nested one can shrink the visible area
            // but not widen it.
            walk.clip = walk.clip ? Intersect(*walk.clip, box) : box;
        }
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) Visit(*o.Child(i), walk);
}

void UiDrawList::AddText(engine::Object& o, const engine::Text& text, float alpha) {
    // Without a layout or an atlas, text is skipped. The rectangle needs no null check below,
    // since Visit calls this for objects that have one.
    if (text_.layout == nullptr || text_.atlas == nullptr || text.text.empty()) return;
    engine::UiRect* rect = engine::RectOf(o);
    const engine::UiBox r = rect->Rect();
    const auto block = text_.layout->Lay(text.Runs(), text.wrap ? r.width : 0);
    const Placement place(o);
    // Glyphs are drawn at the pixel size they take on the screen.
    const float pixelsPerUnit = std::fabs(place.scale.y) * text_.frameScale;
    if (pixelsPerUnit <= 0) return;
    // Restored at the end, because components after this text on the same object still use the
    // outer clip.
    const std::optional<engine::UiBox> outer = clip_;
    if (text.keepEndInView) {
        const engine::UiBox box = rect->WorldRect();
        clip_ = clip_ ? Intersect(*clip_, box) : box;
    }
    for (const TextLine& line : block->lines) {
        // Lines run downwards, so the first that overflows by more than half a unit ends the text.
        // keepEndInView turns this off, as it needs the last lines.
        if (text.truncate && !text.keepEndInView && line.top + line.height > r.height + 0.5f) break;
        engine::Vec2 origin = TextLayout::LineOrigin(*block, line, text.alignment, {r.width, r.height});
        if (text.keepEndInView) {
            // Pins the end of a long line to the right edge: 140 units in a 100 wide rectangle
            // start at -40, and the clip set above hides the rest.
            if (line.width > r.width) origin.x = r.width - line.width;
            if (block->size.y > r.height) origin.y = r.height - block->size.y;
        }
        for (size_t g = line.first; g < line.first + line.count; ++g) {
            const PlacedGlyph& glyph = block->glyphs[g];
            // Rounded to whole pixels and at least 1: size 14 at scale 1.5 and frame scale 0.5 is
            // 10.5, so 11 is requested.
            const int pixelSize = std::max(1, static_cast<int>(std::lround(glyph.size * pixelsPerUnit)));
            const GlyphAtlas::Entry* e = text_.atlas->Find(glyph.style, glyph.glyph, pixelSize);
            // Glyphs with no picture need no quad; the space they take is already in the x of
            // those that follow.
            if (e == nullptr || e->width == 0) continue;
            // Frame pixels per unit of this raster, in screen pixels.
            const float k = static_cast<float>(pixelSize) / glyph.size / text_.frameScale;
            const float penX = r.x + origin.x + glyph.x, penY = r.YMax() - (origin.y + glyph.y);
            const float x0 = penX + static_cast<float>(e->left) / k, x1 = x0 + static_cast<float>(e->width) / k;
            const float y1 = penY + static_cast<float>(e->top) / k, y0 = y1 - static_cast<float>(e->height) / k;
            Quad q;
            q.corner[0] = place(x0, y0), q.corner[1] = place(x1, y0), q.corner[2] = place(x1, y1), q.corner[3] = place(x0, y1);
            const float size = static_cast<float>(text_.atlas->Size());
            q.u0 = static_cast<float>(e->x) / size, q.v0 = static_cast<float>(e->y) / size;
            q.u1 = static_cast<float>(e->x + e->width) / size, q.v1 = static_cast<float>(e->y + e->height) / size;
            // A run's own colour replaces the text's, yet still fades with it: run alpha 1, text
            // alpha 0.5 and group alpha 0.5 give 0.25.
            engine::Color color = glyph.color.value_or(text.color);
            if (glyph.color) color.a *= text.color.a;
            color.a *= alpha;
            q.color = color;
            q.coverage = true;
            AddQuad(q, nullptr);
        }
    }
    clip_ = outer;
}

}  // namespace desktop
