#pragma once
// desktop::WorldPass world;   // needs a current GL context
// world.Draw(runtime, width, height, textures);   // into the bound frame buffer
//
// The 3D world of the loaded scenes: through each enabled camera (lower depth first) the
// meshes with their materials, lit by the first directional light with the render settings'
// ambient light, fog and shadow quality (a shadow map from the light; hard: one comparison a
// pixel, hard and soft: a 3 x 3 filtered comparison), then the world sprites, blended and
// farthest first. Depth-tested; drawn before the canvases.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Mesh.h"

namespace engine {
class Runtime;
}

namespace desktop {

class GlTextures;

class WorldPass {
public:
    static std::unique_ptr<WorldPass> Create(std::string& error);
    ~WorldPass();

    // Returns the draw calls made. Nothing is drawn without a camera.
    int Draw(engine::Runtime& runtime, int width, int height, GlTextures& textures);
    static constexpr int kShadowMapSize = 2048;

private:
    WorldPass() = default;
    struct GpuMesh {
        std::weak_ptr<const engine::Mesh> source;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    GpuMesh* Upload(const std::shared_ptr<const engine::Mesh>& mesh);

    GLuint meshProgram_ = 0, depthProgram_ = 0, skyProgram_ = 0;
    GLuint emptyVao_ = 0;
    GLuint shadowTexture_ = 0, shadowFbo_ = 0;
    GLuint worldSampler_ = 0;
    GLuint white_ = 0;
    std::shared_ptr<const engine::Mesh> spriteQuad_;
    std::unordered_map<const engine::Mesh*, GpuMesh> meshes_;
};

}  // namespace desktop
