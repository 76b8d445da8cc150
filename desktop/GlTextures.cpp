/*
 * Keeps one GL texture per key and uploads pixels only when the owner or its pixel buffer has
 * changed. Get leaves the texture bound to the active unit, and Sweep drops entries whose owner
 * has expired. These and the destructor need the GL context current.
 */
#include "desktop/GlTextures.h"

namespace desktop {

GlTextures::~GlTextures() {
    for (auto& [key, e] : entries_) glDeleteTextures(1, &e.id);
}

GLuint GlTextures::Get(const void* key, const std::shared_ptr<const void>& owner, const engine::Texture& texture, bool mipmaps) {
    Entry& e = entries_[key];
    // The same address with a dead owner is a new owner that reuses the memory.
    const bool fresh = e.id == 0 || e.owner.expired() || e.owner.lock() != owner;
    const bool changed = fresh || e.pixels.lock() != texture.pixels;
    if (e.id == 0) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    if (changed) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The same owner and size refill the storage in place; a new texture name has no storage
        // yet, so a fresh entry takes the other branch.
        if (!fresh && e.width == texture.width && e.height == texture.height) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width, texture.height, GL_RGBA, GL_UNSIGNED_BYTE, texture.Pixels());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.Pixels());
        }
        e.owner = owner;
        e.pixels = texture.pixels;
        e.width = texture.width;
        e.height = texture.height;
        // Smaller levels built earlier still show the old pixels, so they are rebuilt when mipmaps
        // are next wanted.
        e.mipmapped = false;
        ++uploads_;
    }
    if (mipmaps && !e.mipmapped) {
        glGenerateMipmap(GL_TEXTURE_2D);
        e.mipmapped = true;
    }
    return e.id;
}

void GlTextures::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
