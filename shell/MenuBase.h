#pragma once
// bool opened = panel->ToggleMenu(true);   // opens a closed panel, closes an open one
//
// A switchable panel of the menu manager, opened and closed by the motion on its object.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "shell/MenuTypes.h"
#include "shell/TweenAnimation.h"

class MenuBase : public engine::Component {
public:
    MenuTypes type = MenuTypes::Main;
    engine::Handle<TweenAnimation> tween;
    bool usefooter = false;

    bool ToggleMenu(bool _useFooter);
    void CloseMenu();
    void CallOpen() { ToggleMenu(usefooter); }

protected:
    void OnCreated() override;
    void OnEnabled() override;
};
