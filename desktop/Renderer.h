#pragma once
// auto renderer = desktop::Renderer::Create(*fonts, error);   // needs a current GL context
// renderer->Render(runtime);                                 // the 3D world, then the canvases
// renderer->Present(drawableWidth, drawableHeight);           // letterboxed in the window
// std::vector<uint8_t> rgba = renderer->ReadPixels(w, h);     // for screenshots
//
// Draws a frame of the runtime into an offscreen frame buffer: at the screen's pixel size for
// screenshots and hidden windows, or at the size the window shows it (fewer pixels to fill),
// with text rasterised for that size.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/FontSet.h"
#include "desktop/GlTextures.h"
#include "desktop/GlyphAtlas.h"
#include "desktop/TextLayout.h"
#include "desktop/UiDrawList.h"
#include "desktop/WorldPass.h"

namespace engine {
class Runtime;
}

namespace desktop {

struct FrameStats {
    int drawCalls = 0;
    int textureUploads = 0;   // pictures and the glyph atlas
    int uiBatches = 0;
    size_t uiQuads = 0;
    double worldMs = 0, uiMs = 0;   // CPU time of each pass (with finishEachPass: until the GPU is done)
};

// Where a frame of this size is shown in a window of that size: centred, as large as fits.
struct Letterbox {
    int x = 0, y = 0, width = 0, height = 0;
};
Letterbox FitFrame(int frameWidth, int frameHeight, int windowWidth, int windowHeight);

class Renderer {
public:
    static std::unique_ptr<Renderer> Create(const FontSet& fonts, std::string& error);
    ~Renderer();

    // At the screen's size unless a size is given (same shape, any scale).
    void Render(engine::Runtime& runtime, int width = 0, int height = 0);
    void Present(int drawableWidth, int drawableHeight);
    // The last frame, RGBA rows top first.
    std::vector<uint8_t> ReadPixels(int& width, int& height);

    const FrameStats& Stats() const { return stats_; }
    // After an extra drawing (a screenshot), the shown frame's figures are put back.
    void RestoreStats(const FrameStats& stats) { stats_ = stats; }
    TextLayout& GetTextLayout() { return layout_; }
    const UiDrawList& GetDrawList() const { return list_; }
    int FrameWidth() const { return width_; }
    int FrameHeight() const { return height_; }
    // Waits for the GPU after each pass, so that the passes' times say what each costs.
    bool finishEachPass = false;

private:
    explicit Renderer(const FontSet& fonts);
    bool Resize(int width, int height);
    void DrawUi(int& calls);

    TextLayout layout_;
    GlyphAtlas atlas_;
    UiDrawList list_;
    GlTextures textures_;
    std::unique_ptr<WorldPass> world_;
    GLuint uiProgram_ = 0, uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0, uiSampler_ = 0;
    GLuint atlasTexture_ = 0;
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    float screenWidth_ = 1, screenHeight_ = 1;
    int atlasUploads_ = 0;
    FrameStats stats_;
};

}  // namespace desktop
