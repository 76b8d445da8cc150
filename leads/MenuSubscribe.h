#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
}

// The newsletter registration panel. So far it only holds the send button that the menu
// manager makes interactable again when the panel closes.
class MenuSubscribe : public engine::Component {
public:
    engine::Handle<engine::Button> buttonSendConfirm;
};
