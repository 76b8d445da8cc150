/*
 * Draws a frame into an offscreen frame buffer, the 3D world first and the UI quads over it, and
 * times both passes. Render sizes the buffer, runs the world pass, rebuilds the quad list from the
 * scenes and lets DrawUi upload changed glyph rows and draw the batches. Present scales the result
 * into the window and ReadPixels copies it to memory, both at the size the last Render left. UI
 * positions are in screen pixels while the buffer may be smaller, so clips are scaled between the
 * two.
 */
#include "desktop/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "desktop/GlProgram.h"
#include "engine/Runtime.h"

namespace desktop {
namespace {

// Positions are in screen pixels from the bottom left, as nothing flips y here: with uScreen 800
// by 600, (400, 300) lands on (0, 0) and (0, 0) on (-1, -1).
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aCoverage;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vCoverage;
void main() {
    vUv = aUv;
    vColor = aColor;
    vCoverage = aCoverage;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Coverage above 0.5 treats the red channel as a mask on the colour's alpha, which suits the
// one-channel atlas; otherwise the texture is multiplied by the tint. One program can so draw both
// text and pictures.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vCoverage;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = vCoverage > 0.5 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

// The smaller ratio makes both sides fit. A 1600 by 900 frame in an 800 by 600 window has ratios
// 0.5 and 0.667, so it becomes 800 by 450 at x 0, y 75. A side of zero or less gives an empty box.
Letterbox FitFrame(int frameWidth, int frameHeight, int windowWidth, int windowHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return {};
    const double scale = std::min(static_cast<double>(windowWidth) / frameWidth, static_cast<double>(windowHeight) / frameHeight);
    Letterbox box;
    box.width = std::max(1, static_cast<int>(frameWidth * scale + 0.5));
    box.height = std::max(1, static_cast<int>(frameHeight * scale + 0.5));
    box.x = (windowWidth - box.width) / 2;
    box.y = (windowHeight - box.height) / 2;
    return box;
}

Renderer::Renderer(const FontSet& fonts) : layout_(fonts), atlas_(fonts) {}

// Returns null if the world pass or the UI program can't be built. The half-made renderer is then
// destroyed with its remaining GL names still 0, which GL's delete calls ignore.
std::unique_ptr<Renderer> Renderer::Create(const FontSet& fonts, std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer(fonts));
    r->world_ = WorldPass::Create(error);
    if (!r->world_) return nullptr;
    r->uiProgram_ = BuildProgram(kUiVertex, kUiFragment, error);
    if (r->uiProgram_ == 0) return nullptr;
    glGenVertexArrays(1, &r->uiVao_);
    glGenBuffers(1, &r->uiVbo_);
    glGenBuffers(1, &r->uiIbo_);
    glBindVertexArray(r->uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, r->uiVbo_);
    // The vertex array stores this index buffer binding, so it must be made while uiVao_ is bound.
    // DrawUi binds just the vertex array before it fills the indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->uiIbo_);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, coverage)));
    glBindVertexArray(0);

    glGenSamplers(1, &r->uiSampler_);
    // These settings override those of the texture being sampled. The atlas has a single level and
    // sets no filter itself, so under GL's default mipmapped filter it would be incomplete without
    // the sampler.
    glSamplerParameteri(r->uiSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(r->uiSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(r->uiSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(r->uiSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenTextures(1, &r->atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, r->atlasTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, r->atlas_.Size(), r->atlas_.Size(), 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    return r;
}

Renderer::~Renderer() {
    glDeleteProgram(uiProgram_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteBuffers(1, &uiIbo_);
    glDeleteSamplers(1, &uiSampler_);
    glDeleteTextures(1, &atlasTexture_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
}

// A changed size gives the same GL names new storage, so the old picture is lost. The early return
// binds nothing, which is why Render binds fbo_ itself.
bool Renderer::Resize(int width, int height) {
    if (width == width_ && height == height_ && fbo_ != 0) return true;
    if (fbo_ == 0) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    width_ = width;
    height_ = height;
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Renderer::Render(engine::Runtime& runtime, int width, int height) {
    const int uploadsBefore = textures_.Uploads() + atlasUploads_;
    stats_ = {};
    // At least 1, since these sizes become divisors in the frame scale and the vertex shader.
    const int screenWidth = std::max(1, runtime.GetScreen().Width()), screenHeight = std::max(1, runtime.GetScreen().Height());
    if (width <= 0 || height <= 0) width = screenWidth, height = screenHeight;
    Resize(width, height);
    screenWidth_ = static_cast<float>(screenWidth);
    screenHeight_ = static_cast<float>(screenHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    auto started = std::chrono::steady_clock::now();
    int calls = world_->Draw(runtime, width_, height_, textures_);
    if (finishEachPass) glFinish();
    stats_.worldMs = Milliseconds(started);

    started = std::chrono::steady_clock::now();
    // Must come before DrawUi, because building the list asks the atlas for glyphs whose rows may
    // then need uploading. The last value is frame pixels per screen pixel: 0.5 for a 960 wide
    // frame of a 1920 wide screen.
    list_.Build(runtime.GetScenes(), runtime.GetResources(), {&layout_, &atlas_, static_cast<float>(width_) / screenWidth_});
    DrawUi(calls);
    if (finishEachPass) glFinish();
    stats_.uiMs = Milliseconds(started);

    textures_.Sweep();
    stats_.drawCalls = calls;
    stats_.textureUploads = textures_.Uploads() + atlasUploads_ - uploadsBefore;
    stats_.uiBatches = static_cast<int>(list_.Batches().size());
    stats_.uiQuads = list_.QuadCount();
}

void Renderer::DrawUi(int& calls) {
    if (list_.Batches().empty()) return;
    if (atlas_.IsDirty()) {
        glBindTexture(GL_TEXTURE_2D, atlasTexture_);
        // Atlas rows are packed at one byte a pixel, while GL by default expects rows aligned to 4
        // bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const int top = atlas_.DirtyTop(), rows = atlas_.DirtyBottom() - atlas_.DirtyTop();
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, atlas_.Size(), rows, GL_RED, GL_UNSIGNED_BYTE,
                        atlas_.Pixels() + static_cast<size_t>(top) * atlas_.Size());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        atlas_.MarkClean();
        ++atlasUploads_;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque frame stays opaque: alpha 0.5 over 1 gives 0.5 +
    // 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75 and show in screenshots.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram_);
    // Quads are in screen pixels; the frame may be smaller.
    glUniform2f(glGetUniformLocation(uiProgram_, "uScreen"), screenWidth_, screenHeight_);
    const float sx = static_cast<float>(width_) / screenWidth_, sy = static_cast<float>(height_) / screenHeight_;
    glUniform1i(glGetUniformLocation(uiProgram_, "uTexture"), 0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list_.Vertices().size() * sizeof(UiVertex)), list_.Vertices().data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list_.Indices().size() * sizeof(uint32_t)),
                 list_.Indices().data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, uiSampler_);
    for (const UiBatch& batch : list_.Batches()) {
        if (batch.texture) glBindTexture(GL_TEXTURE_2D, textures_.Get(batch.texture, false));
        else glBindTexture(GL_TEXTURE_2D, atlasTexture_);
        if (batch.clip) {
            glEnable(GL_SCISSOR_TEST);
            // glScissor wants whole frame pixels, so the clip is scaled and grown outwards. At
            // scale 0.5, a clip from x 10.5 to 30.5 becomes 5.25 to 15.25, then 5 to 16, a width
            // of 11.
            const int x0 = static_cast<int>(std::floor(batch.clip->x * sx)), y0 = static_cast<int>(std::floor(batch.clip->y * sy));
            const int x1 = static_cast<int>(std::ceil(batch.clip->XMax() * sx)), y1 = static_cast<int>(std::ceil(batch.clip->YMax() * sy));
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
        ++calls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // A sampler left on unit 0 would override the settings of whatever texture the next pass binds
    // there.
    glBindSampler(0, 0);
    glBindVertexArray(0);
}

// Clears the whole window first, so what the letterbox leaves uncovered is black. The scissor test
// has to be off because it would cut both the clear and the blit.
void Renderer::Present(int drawableWidth, int drawableHeight) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const Letterbox box = FitFrame(width_, height_, drawableWidth, drawableHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, width_, height_, box.x, box.y, box.x + box.width, box.y + box.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

std::vector<uint8_t> Renderer::ReadPixels(int& width, int& height) {
    width = width_;
    height = height_;
    std::vector<uint8_t> rows(static_cast<size_t>(width_) * height_ * 4);
    // Before the first Render the size is 0 by 0, and the result is empty.
    if (rows.empty()) return rows;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows run bottom first.
    const size_t stride = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> line(stride);
    // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, and the middle
    // row stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = rows.data() + static_cast<size_t>(y) * stride;
        uint8_t* b = rows.data() + static_cast<size_t>(height_ - 1 - y) * stride;
        std::memcpy(line.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, line.data(), stride);
    }
    return rows;
}

}  // namespace desktop
