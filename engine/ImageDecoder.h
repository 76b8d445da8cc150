#pragma once
// std::string error;
// if (auto texture = engine::DecodeImage(bytes, error)) Show(*texture); else Log::Warning(error);
//
// JPEG, PNG and WebP into RGBA8 textures, told apart by their first bytes.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Texture.h"

namespace engine {

std::optional<engine::Texture> DecodeImage(std::string_view bytes, std::string& error);

}  // namespace engine
