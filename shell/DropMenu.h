#pragma once
// group->ToggleUI();   // expands the group (collapsing its siblings) or collapses it
//
// A collapsible group of the options list (trips or cruises), with the arrow of its header.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Resources.h"

namespace engine {
class Image;
class Toggle;
}  // namespace engine
class ToggleSprite;

class DropMenu : public engine::Component {
public:
    std::vector<engine::Handle<DropMenu>> otherDropMenu;
    std::vector<engine::Handle<ToggleSprite>> toggleSprite;  // parallel to otherDropMenu
    engine::Resources::Template optionTemplate;              // not used
    uint8_t numberOfOptions = 1;
    float optionsOffSet = 50;                                // not used
    std::vector<engine::Handle<engine::Object>> buttons;
    std::vector<engine::Handle<engine::Object>> options;
    bool isOpen = false;
    bool isCruise = false;

    void ToggleUI();
    void Expand();
    void Collapse();

protected:
    void OnCreated() override;
};

// The arrow of a group's header: turned a quarter when the group is closed by a sibling.
class ToggleSprite : public engine::Component {
public:
    std::vector<engine::Sprite> openClosedStateSprites;  // not used
    engine::Handle<engine::Image> dropMenuArrow;
    engine::Handle<engine::Toggle> toggle;
    bool onToggle = false;

    void SetArrowSprite(bool onCollapse);

protected:
    void OnStarted() override;
};
