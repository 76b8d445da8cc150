/*
 * Shares ownership of the texture a UI graphic holds; the pointer is null until set.
 */
#pragma once
// rawImage->texture = std::make_shared<Texture>(decoded);
#include <memory>

#include "engine/Texture.h"
#include "engine/ui/UiGraphic.h"

namespace engine {

class RawImage : public UiGraphic {
public:
    std::shared_ptr<Texture> texture;
};

}  // namespace engine
