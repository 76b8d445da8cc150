#pragma once
#include <string>

#include "engine/Component.h"

// The link component. So far it only receives the chosen trip's link from the menu manager.
class OpenLink : public engine::Component {
public:
    std::string linkInfo;
};
