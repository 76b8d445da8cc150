/*
 * Renders the active meshes and sprites of the scenes with OpenGL, and keeps the GPU copies of
 * their meshes. Create builds the programs, shadow map, sampler and sprite quad once; Draw then
 * gathers what is active, fills the shadow map if it is needed, and repeats the sky, mesh and
 * sprite steps for each camera. Both the shadow step and the camera steps get their buffers
 * through Upload, which caches them in meshes_ by mesh address. Draw ends by freeing the buffers
 * of meshes that no longer exist. All of this, destruction included, needs the GL context to be
 * current.
 */
#include "desktop/WorldPass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "desktop/GlProgram.h"
#include "desktop/GlTextures.h"
#include "engine/Camera.h"
#include "engine/DirectionalLight.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/WorldRenderer.h"
#include "engine/WorldSprite.h"

namespace desktop {
namespace {

// The world position goes on to the fragment shader for the fog distance, and the light-space
// position for the shadow lookup. Normals use their own matrix because uModel would tilt them
// under uneven scale.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel, uViewProjection, uLightViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vLight = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// Lightness maps light space from -1..1 to 0..1 and treats points outside the map as lit. The bias
// keeps a surface from shadowing itself through depth rounding. In soft mode nine comparisons are
// averaged, so 3 passing of 9 give 0.33. Shadow dims only the directional part; ambient light
// stays. Fog keeps a share of the colour: with a range of 10 to 50, a point 20 away keeps (50 -
// 20) / 40 = 0.75. The 0.0001 guards against a range of zero length.
const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec2 uUvOffset;
uniform vec3 uLightDirection;   // towards which the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uLit;
uniform int uShadowMode;        // 0 off, 1 hard, 2 hard and soft
uniform float uShadowTexel;
uniform int uFog;
uniform vec4 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uCamera;
out vec4 fragColor;

float Lightness() {
    if (uShadowMode == 0) return 1.0;
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = 0.0015;
    if (uShadowMode == 1) return texture(uShadowMap, vec3(p.xy, p.z - bias));
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - bias));
    return sum / 9.0;
}

void main() {
    vec4 base = texture(uTexture, vUv + uUvOffset) * uColor;
    vec3 color = base.rgb;
    if (uLit == 1) {
        float diffuse = max(dot(normalize(vNormal), -uLightDirection), 0.0);
        color = base.rgb * (uAmbient + uLightColor * diffuse * Lightness());
    }
    if (uFog == 1) {
        float distance = length(vWorld - uCamera);
        float keep = clamp((uFogRange.y - distance) / max(uFogRange.y - uFogRange.x, 0.0001), 0.0, 1.0);
        color = mix(uFogColor.rgb, color, keep);
    }
    fragColor = vec4(color, base.a);
}
)";

const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel, uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// The shadow frame buffer has no colour buffer, so this output is discarded and only depth
// remains.
const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Needs no vertex buffer: ids 0, 1 and 2 give p = (0, 0), (2, 0) and (0, 2), which land at (-1,
// -1), (3, -1) and (-1, 3). That single triangle covers the whole screen, and p.y reaches 1
// exactly at the top edge.
const char* kSkyVertex = R"(
out float vHeight;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vHeight = p.y;   // 0 at the bottom of the screen, 1 at its top
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in float vHeight;
uniform vec4 uTop, uHorizon;
out vec4 fragColor;
void main() { fragColor = mix(uHorizon, uTop, clamp(vHeight, 0.0, 1.0)); }
)";

// Applied right to left: scale, then rotation, then translation. The glm::quat constructor takes w
// first.
glm::mat4 ModelOf(const engine::Object& o) {
    const engine::Vec3 p = o.WorldPosition(), s = o.LossyScale();
    const engine::Quat q = o.WorldRotation();
    return glm::translate(glm::mat4(1), {p.x, p.y, p.z}) * glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z)) *
           glm::scale(glm::mat4(1), {s.x, s.y, s.z});
}

// An object faces along its own +z axis.
glm::vec3 Forward(const engine::Object& o) {
    const engine::Vec3 f = o.WorldRotation() * engine::Vec3{0, 0, 1};
    return glm::normalize(glm::vec3(f.x, f.y, f.z));
}

// The program must already be in use, since glUniform4f writes to the current program whatever
// name was looked up.
void SetColor(GLuint program, const char* name, const engine::Color& c) {
    glUniform4f(glGetUniformLocation(program, name), c.r, c.g, c.b, c.a);
}

}  // namespace

// On failure it returns null and the half-built pass is destroyed; GL ignores the names that are
// still zero, so the destructor can run at any stage.
std::unique_ptr<WorldPass> WorldPass::Create(std::string& error) {
    std::unique_ptr<WorldPass> pass(new WorldPass());
    pass->meshProgram_ = BuildProgram(kMeshVertex, kMeshFragment, error);
    if (pass->meshProgram_ == 0) return nullptr;
    pass->depthProgram_ = BuildProgram(kDepthVertex, kDepthFragment, error);
    if (pass->depthProgram_ == 0) return nullptr;
    pass->skyProgram_ = BuildProgram(kSkyVertex, kSkyFragment, error);
    if (pass->skyProgram_ == 0) return nullptr;
    // A core profile refuses to draw without a vertex array bound, even when the shader reads no
    // attributes, as the sky's does.
    glGenVertexArrays(1, &pass->emptyVao_);

    glGenTextures(1, &pass->shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, pass->shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The shader reads this texture through sampler2DShadow, which is only defined with comparison
    // on. A lookup yields 1 where the given depth is at most the stored one, so 1 means lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &pass->shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, pass->shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, pass->shadowTexture_, 0);
    // With no colour attachment, drawing and reading colour must be switched off, or some GL
    // versions report the frame buffer as incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map's frame buffer is incomplete";
        return nullptr;
    }

    // A sampler overrides the filter and wrap settings of whatever texture is on its unit, so
    // world textures can have mipmaps and repeat sideways without altering the texture objects
    // themselves.
    glGenSamplers(1, &pass->worldSampler_);
    glSamplerParameteri(pass->worldSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(pass->worldSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(pass->worldSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(pass->worldSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Bound where there is no picture, so that the shader's multiplication leaves just the
    // object's colour.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &pass->white_);
    glBindTexture(GL_TEXTURE_2D, pass->white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glGenerateMipmap(GL_TEXTURE_2D);

    // A sprite is a unit square in its object's x-y plane, facing -z (towards a camera in front).
    auto quad = std::make_shared<engine::Mesh>();
    const engine::Vec3 n{0, 0, -1};
    // The upper corners get v = 0, the picture's top row. The order lower left, upper left, upper
    // right is clockwise for a viewer looking along +z.
    quad->vertices = {{{-0.5f, -0.5f, 0}, n, {0, 1}}, {{-0.5f, 0.5f, 0}, n, {0, 0}},
                      {{0.5f, 0.5f, 0}, n, {1, 0}},   {{0.5f, -0.5f, 0}, n, {1, 1}}};
    quad->indices = {0, 1, 2, 0, 2, 3};
    pass->spriteQuad_ = quad;
    return pass;
}

WorldPass::~WorldPass() {
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteProgram(meshProgram_);
    glDeleteProgram(depthProgram_);
    glDeleteProgram(skyProgram_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteTextures(1, &shadowTexture_);
    glDeleteTextures(1, &white_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteSamplers(1, &worldSampler_);
}

// Returns the buffers for a mesh, filling them on first use. The address alone is not enough as a
// key, because a new mesh may be allocated where a dead one was; the weak pointer tells them
// apart, and the old GL names are then refilled. Data is not compared, so editing a mesh in place
// does not reach the GPU. The returned pointer survives later insertions into the map and is valid
// until the entry is erased at the end of Draw.
WorldPass::GpuMesh* WorldPass::Upload(const std::shared_ptr<const engine::Mesh>& mesh) {
    GpuMesh& m = meshes_[mesh.get()];
    if (m.vao != 0 && m.source.lock() == mesh) return &m;
    if (m.vao == 0) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
    }
    m.source = mesh;
    m.count = static_cast<GLsizei>(mesh->indices.size());
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(engine::MeshVertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be made while the array is bound. Drawing
    // later needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(engine::MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::MeshVertex, uv)));
    glBindVertexArray(0);
    return &m;
}

int WorldPass::Draw(engine::Runtime& runtime, int width, int height, GlTextures& textures) {
    const auto& scenes = runtime.GetScenes();
    std::vector<engine::Camera*> cameras;
    for (engine::Camera* c : scenes.FindAll<engine::Camera>())
        if (c->IsActiveAndEnabled()) cameras.push_back(c);
    // Leaves before any GL state is touched.
    if (cameras.empty()) return 0;
    // A stable sort keeps cameras of equal depth in the order they were found, so the picture does
    // not flicker between frames.
    std::stable_sort(cameras.begin(), cameras.end(), [](auto* a, auto* b) { return a->depth < b->depth; });

    std::vector<engine::WorldRenderer*> renderers;
    for (engine::WorldRenderer* r : scenes.FindAll<engine::WorldRenderer>())
        if (r->IsActiveAndEnabled() && r->mesh && !r->mesh->indices.empty()) renderers.push_back(r);
    std::vector<engine::WorldSprite*> sprites;
    for (engine::WorldSprite* s : scenes.FindAll<engine::WorldSprite>())
        if (s->IsActiveAndEnabled() && s->color.a > 0) sprites.push_back(s);
    engine::DirectionalLight* light = nullptr;
    for (engine::DirectionalLight* l : scenes.FindAll<engine::DirectionalLight>())
        if (l->IsActiveAndEnabled()) { light = l; break; }
    const engine::RenderSettings& settings = runtime.GetRenderSettings();
    int calls = 0;

    // The shadow step binds its own frame buffer. The caller's may be other than 0, so it is
    // remembered here and bound again afterwards.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);

    // Shadow map: the light looks at the box around everything that casts or receives.
    glm::mat4 lightViewProjection(1);
    // Without a light, the setting or at least one caster the map is not drawn, and every mesh
    // gets shadow mode 0, so old contents are never sampled.
    const bool shadows = light != nullptr && settings.shadows != engine::ShadowQuality::Off &&
                         std::any_of(renderers.begin(), renderers.end(), [](auto* r) { return r->castShadows; });
    if (shadows) {
        // Starts as an inverted box, so the first corner sets both ends. The bits of i choose the
        // corner: i = 5 takes b.x, a.y and b.z. All eight are needed because rotation can make any
        // of them the extreme.
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (engine::WorldRenderer* r : renderers) {
            const glm::mat4 model = ModelOf(r->GetObject());
            const engine::Vec3 a = r->mesh->BoundsMin(), b = r->mesh->BoundsMax();
            for (int i = 0; i < 8; ++i) {
                const glm::vec4 corner = model * glm::vec4(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z, 1);
                lo = glm::min(lo, glm::vec3(corner));
                hi = glm::max(hi, glm::vec3(corner));
            }
        }
        const glm::vec3 centre = (lo + hi) * 0.5f;
        // Half the diagonal encloses the box from every light direction. With radius 10 the light
        // stands 20 back, the contents lie between 10 and 30, and the clip planes at 5 and 35
        // leave a margin. The minimum of 0.01 avoids a projection of zero size.
        const float radius = std::max(glm::length(hi - lo) * 0.5f, 0.01f);
        const glm::vec3 direction = Forward(light->GetObject());
        // lookAt breaks down when up is parallel to the view direction, so a light within about 8
        // degrees of vertical uses z instead.
        const glm::vec3 up = std::fabs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::mat4 view = glm::lookAtLH(centre - direction * radius * 2.0f, centre, up);
        lightViewProjection = glm::orthoLH_NO(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f) * view;

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        // The scissor and the depth mask also limit glClear, so both are set before clearing.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Both sides of a face cast, so flat, one-sided meshes throw a shadow whichever way they
        // face the light.
        glDisable(GL_CULL_FACE);
        glUseProgram(depthProgram_);
        glUniformMatrix4fv(glGetUniformLocation(depthProgram_, "uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        for (engine::WorldRenderer* r : renderers) {
            if (!r->castShadows) continue;
            GpuMesh* m = Upload(r->mesh);
            glUniformMatrix4fv(glGetUniformLocation(depthProgram_, "uModel"), 1, GL_FALSE, glm::value_ptr(ModelOf(r->GetObject())));
            glBindVertexArray(m->vao);
            glDrawElements(GL_TRIANGLES, m->count, GL_UNSIGNED_INT, nullptr);
            ++calls;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    }

    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    for (engine::Camera* camera : cameras) {
        const engine::Object& eye = camera->GetObject();
        // A depth mask left off would make the depth clears below do nothing.
        glDepthMask(GL_TRUE);
        switch (camera->clear) {
            case engine::CameraClear::SolidColor:
                glClearColor(camera->clearColor.r, camera->clearColor.g, camera->clearColor.b, camera->clearColor.a);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            // The gradient covers every pixel, so colour needs no clear. With the depth test off
            // it writes no depth either, and everything drawn later lands in front of it.
            case engine::CameraClear::Sky:
                glClear(GL_DEPTH_BUFFER_BIT);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_BLEND);
                glUseProgram(skyProgram_);
                SetColor(skyProgram_, "uTop", settings.skyTop);
                SetColor(skyProgram_, "uHorizon", settings.skyHorizon);
                glBindVertexArray(emptyVao_);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                ++calls;
                break;
            // Keeps the colours of earlier cameras and draws over them, whatever their depth.
            case engine::CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
            case engine::CameraClear::Nothing: break;
        }
        const engine::Vec3 eyePosition = eye.WorldPosition();
        const engine::Quat eyeRotation = eye.WorldRotation();
        // The view is the inverse of the camera's placement. The object's scale is left out, so
        // scaling a camera does not distort its picture.
        const glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1), {eyePosition.x, eyePosition.y, eyePosition.z}) *
                                            glm::mat4_cast(glm::quat(eyeRotation.w, eyeRotation.x, eyeRotation.y, eyeRotation.z)));
        const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
        // Left-handed because cameras look along +z; NO gives the -1 to 1 depth range that GL
        // clips to by default.
        const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(engine::UsableFieldOfView(camera->fieldOfView)), aspect, camera->nearClip, camera->farClip);
        const glm::mat4 viewProjection = projection * view;

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Faces wind clockwise seen from outside (see engine/Mesh.h).
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        glUseProgram(meshProgram_);
        const GLuint p = meshProgram_;
        glUniformMatrix4fv(glGetUniformLocation(p, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniformMatrix4fv(glGetUniformLocation(p, "uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
        glUniform1i(glGetUniformLocation(p, "uShadowMap"), 1);
        glUniform1f(glGetUniformLocation(p, "uShadowTexel"), 1.0f / kShadowMapSize);
        // Without a light the colour below is black, so this direction has no effect and lit
        // meshes show ambient light alone.
        const glm::vec3 direction = light != nullptr ? Forward(light->GetObject()) : glm::vec3(0, 0, 1);
        glUniform3f(glGetUniformLocation(p, "uLightDirection"), direction.x, direction.y, direction.z);
        const engine::Color lc = light != nullptr ? light->color : engine::Color{0, 0, 0, 1};
        const float intensity = light != nullptr ? light->intensity : 0.0f;
        glUniform3f(glGetUniformLocation(p, "uLightColor"), lc.r * intensity, lc.g * intensity, lc.b * intensity);
        glUniform3f(glGetUniformLocation(p, "uAmbient"), settings.ambient.r, settings.ambient.g, settings.ambient.b);
        glUniform1i(glGetUniformLocation(p, "uFog"), settings.fog ? 1 : 0);
        SetColor(p, "uFogColor", settings.fogColor);
        glUniform2f(glGetUniformLocation(p, "uFogRange"), settings.fogStart, settings.fogEnd);
        glUniform3f(glGetUniformLocation(p, "uCamera"), eyePosition.x, eyePosition.y, eyePosition.z);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        glActiveTexture(GL_TEXTURE0);
        // Only unit 0 gets the sampler; on unit 1 it would replace the shadow map's comparison
        // settings.
        glBindSampler(0, worldSampler_);

        // Shared by meshes and sprites. It relies on the mesh program, the per-camera uniforms and
        // texture unit 0 being set already, and sets only what varies per object.
        auto drawMesh = [&](const std::shared_ptr<const engine::Mesh>& mesh, const glm::mat4& model, GLuint texture,
                            const engine::Color& color, engine::Vec2 offset, bool lit, bool receive) {
            GpuMesh* m = Upload(mesh);
            glUniformMatrix4fv(glGetUniformLocation(p, "uModel"), 1, GL_FALSE, glm::value_ptr(model));
            // The inverse transpose keeps normals perpendicular to their surface: with a scale of
            // (2, 1, 1) a normal's x is halved, not doubled. The shader normalizes the result.
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
            glUniformMatrix3fv(glGetUniformLocation(p, "uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
            SetColor(p, "uColor", color);
            glUniform2f(glGetUniformLocation(p, "uUvOffset"), offset.x, offset.y);
            glUniform1i(glGetUniformLocation(p, "uLit"), lit ? 1 : 0);
            int mode = 0;
            if (shadows && receive) mode = settings.shadows == engine::ShadowQuality::Hard ? 1 : 2;
            glUniform1i(glGetUniformLocation(p, "uShadowMode"), mode);
            glBindTexture(GL_TEXTURE_2D, texture);
            glBindVertexArray(m->vao);
            glDrawElements(GL_TRIANGLES, m->count, GL_UNSIGNED_INT, nullptr);
            ++calls;
        };

        for (engine::WorldRenderer* r : renderers) {
            GLuint texture = white_;
            engine::Vec2 offset;
            // The offset is taken only together with a picture; otherwise the mesh shows its plain
            // colour.
            if (const auto* slot = r->material ? r->material->FindSlot("_MainTex") : nullptr; slot && !slot->texture.IsEmpty()) {
                texture = textures.Get(slot->texture.pixels.get(), slot->texture.pixels, slot->texture, true);
                offset = slot->offset;
            }
            const engine::Color color = r->material ? r->material->color : engine::Color{};
            drawMesh(r->mesh, ModelOf(r->GetObject()), texture, color, offset, r->lit, r->receiveShadows);
        }

        // Sprites: blended over the meshes, farthest first, without writing depth.
        if (!sprites.empty()) {
            const glm::vec3 eyeAt(eyePosition.x, eyePosition.y, eyePosition.z);
            // Sorted anew for each camera, by straight distance from the eye to the sprite's
            // position, because the order depends on where the camera stands.
            std::vector<std::pair<float, engine::WorldSprite*>> order;
            for (engine::WorldSprite* s : sprites) {
                const engine::Vec3 at = s->GetObject().WorldPosition();
                order.emplace_back(glm::length(glm::vec3(at.x, at.y, at.z) - eyeAt), s);
            }
            std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            // Sprites stay visible from behind.
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            // Alpha has its own factors so that the target's opacity is kept: a sprite of 0.5 over
            // 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Sprites are still tested against the meshes' depth, but do not write their own, so
            // one sprite's transparent parts cannot cut holes in another.
            glDepthMask(GL_FALSE);
            for (const auto& [distance, s] : order) {
                GLuint texture = white_;
                float aspect = 1;
                if (auto picture = runtime.GetResources().LoadPicture(s->sprite)) {
                    texture = textures.Get(picture, true);
                    aspect = static_cast<float>(picture->width) / static_cast<float>(picture->height);
                }
                // The height stays one unit and the width follows the picture: 200 x 100 pixels
                // give 2 x 1 units before the object's own scale. The stretch is applied first,
                // along the sprite's own x axis.
                const glm::mat4 model = ModelOf(s->GetObject()) * glm::scale(glm::mat4(1), {aspect, 1, 1});
                drawMesh(spriteQuad_, model, texture, s->color, {}, false, false);
            }
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
    }
    // Left bound, the sampler would go on overriding the settings of textures that later drawing
    // puts on unit 0.
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    // Buffers are freed here rather than when a mesh dies, since GL calls need the current
    // context. The sprite quad is owned by the pass and so never expires.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    return calls;
}

}  // namespace desktop
