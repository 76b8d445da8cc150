#pragma once
// desktop::UiDrawList list;
// list.Build(runtime.GetScenes(), runtime.GetResources(), &text);   // every screen-overlay canvas
// for (const UiBatch& b : list.Batches()) draw b.indexCount indices from b.firstIndex
//
// What the canvases show this frame, as textured quads in screen pixels (origin at the lower
// left, as touches are), in drawing order: canvases by sort order, then each tree depth first,
// an object before its children, siblings in order. Each active element adds its quads with
// its rotation, scale, colour and the product of its canvas groups' opacities; scroll views
// and clips cut their descendants to their rectangles. Consecutive quads with the same texture
// and clip share one batch, and solid quads and text share the glyph atlas, so a screen takes
// few draw calls. Knows no GL.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"
#include "engine/ui/Color.h"
#include "engine/ui/UiRect.h"

namespace engine {
class Object;
class Resources;
class SceneManager;
class Text;
}  // namespace engine

namespace desktop {

class GlyphAtlas;
class TextLayout;

struct UiVertex {
    float x = 0, y = 0;      // screen pixels
    float u = 0, v = 0;      // v = 0 at the texture's top row
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float coverage = 0;      // 1: the texture holds coverage only (the glyph atlas)
};

struct UiBatch {
    std::shared_ptr<const engine::Texture> texture;   // null: the glyph atlas
    std::optional<engine::UiBox> clip;                // pixels; none: the whole screen
    uint32_t firstIndex = 0, indexCount = 0;
};

// Text drawing needs both; without them texts are left out (a headless test of the rest).
struct TextTools {
    TextLayout* layout = nullptr;
    GlyphAtlas* atlas = nullptr;
    float frameScale = 1;   // frame pixels per screen pixel: glyphs are rasterised for the frame
};

class UiDrawList {
public:
    void Build(const engine::SceneManager& scenes, engine::Resources& resources, TextTools text = {});

    const std::vector<UiVertex>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    const std::vector<UiBatch>& Batches() const { return batches_; }
    size_t QuadCount() const { return indices_.size() / 6; }

    // One quad: corners in screen pixels (lower left, lower right, upper right, upper left).
    struct Quad {
        engine::Vec2 corner[4];
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;   // u0, v0 at the upper left
        engine::Color color;
        bool coverage = false;
    };
    void AddQuad(const Quad& quad, const std::shared_ptr<const engine::Texture>& texture);

private:
    struct Walk {
        float alpha = 1;
        std::optional<engine::UiBox> clip;
    };
    void Visit(engine::Object& object, Walk walk);
    void AddText(engine::Object& object, const engine::Text& text, float alpha);

    engine::Resources* resources_ = nullptr;
    TextTools text_;
    std::optional<engine::UiBox> clip_;
    std::vector<UiVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<UiBatch> batches_;
};

// The overlap of two boxes (empty, with zero size, when they do not meet).
engine::UiBox Intersect(const engine::UiBox& a, const engine::UiBox& b);

}  // namespace desktop
