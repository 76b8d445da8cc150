#pragma once
// auto jpeg = engine::EncodeJpeg(texture, 75);
// if (jpeg) Save(*jpeg); else Log::Warning(jpeg.Error());
//
// A texture as a baseline JPEG (4:2:0, alpha dropped). Safe on worker threads.
#include <string>

#include "engine/Result.h"
#include "engine/Texture.h"

namespace engine {

// `quality` from 1 to 100.
Result<std::string> EncodeJpeg(const Texture& texture, int quality);

}  // namespace engine
