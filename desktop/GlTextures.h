#pragma once
// GLuint id = textures.Get(picture.get(), picture, *picture, false);   // uploaded once
// textures.Sweep();   // once a frame: frees the textures whose owners are gone
//
// The GPU copies of the runtime's textures, keyed by who owns the pixels: a texture object
// (a raw image's, which a video player refills) or a pixel buffer (a material's). A texture is
// uploaded when first drawn and again only when its owner holds a new pixel buffer.
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

#include "engine/Texture.h"

namespace desktop {

class GlTextures {
public:
    ~GlTextures();

    GLuint Get(const void* key, const std::shared_ptr<const void>& owner, const engine::Texture& texture, bool mipmaps);
    GLuint Get(const std::shared_ptr<const engine::Texture>& texture, bool mipmaps) {
        return Get(texture.get(), texture, *texture, mipmaps);
    }
    // Frees the copies whose owner is gone.
    void Sweep();

    int Uploads() const { return uploads_; }
    size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const void> owner;
        std::weak_ptr<const std::vector<uint8_t>> pixels;   // what was uploaded last
        GLuint id = 0;
        int width = 0, height = 0;
        bool mipmapped = false;
    };
    std::unordered_map<const void*, Entry> entries_;
    int uploads_ = 0;
};

}  // namespace desktop
