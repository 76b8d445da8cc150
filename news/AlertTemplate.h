#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Text;
class Image;
}  // namespace engine

// One row of the alerts list.
class AlertTemplate : public engine::Component {
public:
    engine::Handle<engine::Text> description;
    engine::Handle<engine::Image> logo;
    engine::Handle<engine::Text> timeSpace;
};
