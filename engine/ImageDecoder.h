#pragma once
// auto texture = engine::DecodeImage(bytes);
// if (texture) Show(*texture); else Log::Warning(texture.Error());
//
// JPEG, PNG and WebP into RGBA8 textures, told apart by their first bytes.
#include <string_view>

#include "engine/Result.h"
#include "engine/Texture.h"

namespace engine {

Result<Texture> DecodeImage(std::string_view bytes);

}  // namespace engine
