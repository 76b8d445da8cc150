/*
 * Compresses a texture's RGBA pixels into a JPEG held in memory through TurboJPEG, and returns its
 * bytes or a failure that carries the reason.
 */
#include "engine/ImageEncoder.h"

#include <turbojpeg.h>

#include <algorithm>

namespace engine {

Result<std::string> EncodeJpeg(const Texture& texture, int quality) {
    if (texture.IsEmpty() || texture.pixels->size() < size_t(texture.width) * size_t(texture.height) * 4)
        return Failure("there is no picture to encode");
    tjhandle tj = tjInitCompress();
    if (!tj) return Failure("the JPEG encoder could not start");
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    Result<std::string> out = Failure("the JPEG encoder failed");
    // A pitch of 0 means tightly packed rows. With a null buffer the library allocates the output
    // itself, so tjFree must release it on both outcomes, after the copy.
    if (tjCompress2(tj, texture.Pixels(), texture.width, 0, texture.height, TJPF_RGBA, &buffer, &size, TJSAMP_420,
                    std::clamp(quality, 1, 100), 0) != 0) {
        out = Failure(std::string("the JPEG encoder failed: ") + tjGetErrorStr2(tj));
    } else {
        out = std::string(reinterpret_cast<const char*>(buffer), size);
    }
    tjFree(buffer);
    tjDestroy(tj);
    return out;
}

}  // namespace engine
