#include "shell/MenuBase.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "shell/MenuManagment.h"

void MenuBase::OnCreated() {
    tween = GetObject().Find<TweenAnimation>();
    if (TweenAnimation* t = tween.Get()) t->secondaryMenu = type == MenuTypes::secondary;
}

void MenuBase::OnEnabled() {
    if (type == MenuTypes::Main || type == MenuTypes::secondary) return;
    MenuManagment* manager = MenuManagment::instance.Get();
    if (manager == nullptr) return;
    if (!usefooter) {
        manager->CloseFooter();
    } else {
        manager->OpenFooterMenu();
        manager->currentMenu = type;
    }
}

bool MenuBase::ToggleMenu(bool _useFooter) {
    usefooter = _useFooter;
    // A panel never activated has not taken its motion yet; it is the one on its object.
    if (!tween) tween = GetObject().Find<TweenAnimation>();
    TweenAnimation* t = tween.Get();
    if (t == nullptr) {
        // Panels must carry a motion; without one the panel cannot be toggled.
        engine::Log::Error("The panel \"" + GetObject().GetName() + "\" has no motion and cannot be opened or closed");
        return false;
    }
    if (t->isOpen) {
        t->GoOut();
        return false;
    }
    GetObject().Activate();
    if (TweenAnimation* again = tween.Get()) again->GoIn();
    return true;
}

void MenuBase::CloseMenu() {
    if (TweenAnimation* t = tween.Get()) t->GoOut();
}
