/*
 * Opens and closes the groups of the options list and turns their header arrows. ToggleUI chooses
 * by isOpen; Expand collapses the listed siblings before it shows its own rows. OnCreated only
 * sizes the option slots from the catalogue, so TripManager must exist by then.
 */
#include "shell/DropMenu.h"

#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayout.h"
#include "trips/TripManager.h"

void DropMenu::OnCreated() {
    TripManager* catalogue = TripManager::instance.Get();
    if (catalogue == nullptr) {
        engine::Log::Error("The options group \"" + GetObject().GetName() + "\" was created before the catalogue manager");
        return;
    }
    const auto& list = isCruise ? catalogue->cruises : catalogue->trips;
    numberOfOptions = static_cast<uint8_t>(list.size());  // cut to 8 bits: 256 gives 0
    options.assign(numberOfOptions, {});
}

void DropMenu::ToggleUI() {
    if (isOpen) Collapse();
    else Expand();
}

void DropMenu::Expand() {
    for (size_t i = 0; i < otherDropMenu.size(); ++i) {
        // The lists are matched by index; a sibling past the end of toggleSprite still collapses,
        // without an arrow turn.
        if (i < toggleSprite.size())
            if (ToggleSprite* arrow = toggleSprite[i].Get()) arrow->SetArrowSprite(true);
        if (DropMenu* sibling = otherDropMenu[i].Get()) sibling->Collapse();
    }
    for (auto& row : buttons)
        if (engine::Object* o = row.Get()) o->Activate();
    engine::RebuildLayoutNow(GetObject());
    isOpen = true;
}

void DropMenu::Collapse() {
    for (auto& row : buttons)
        if (engine::Object* o = row.Get()) o->Deactivate();
    engine::RebuildLayoutNow(GetObject());
    isOpen = false;
}

void ToggleSprite::OnStarted() {
    toggle = GetObject().Find<engine::Toggle>();
    SetArrowSprite(false);
}

// True forces the turned state, false flips it. From the default false, the call in OnStarted
// gives true and 90 degrees, and the next flip gives 0.
void ToggleSprite::SetArrowSprite(bool onCollapse) {
    if (onCollapse) onToggle = true;
    else onToggle = !onToggle;
    if (engine::Image* arrow = dropMenuArrow.Get())
        arrow->GetObject().localRotation = engine::Quat::FromEuler({0, 0, onToggle ? 90.0f : 0.0f});
}
