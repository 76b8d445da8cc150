#pragma once
// footer->heart->onValueChanged.Add(footer->Id(), [f = Handle<Footer>(footer)](bool) { if (f) f->ToggleFavorite(); });
//
// The trip view's footer bar, a menu panel that the menu manager slides in and out: the
// heart that marks the trip on screen as a favourite, and the best-months button. A user
// who is not registered is sent to the registration, and the trip waits in "ToFavorite".
#include "engine/Handle.h"
#include "shell/MenuBase.h"

namespace engine {
class Toggle;
}
class FavoriteManager;
class TripMenu;

class Footer : public MenuBase {
public:
    engine::Handle<TripMenu> tripMenu;  // its `currentTrip` is the trip on screen
    engine::Handle<FavoriteManager> manager;
    engine::Handle<engine::Toggle> heart;

    // Runs when the heart changes; reads the heart's new state.
    void ToggleFavorite();
    void CheckBestMonth();
    void ShareTrip() {}

protected:
    // The menu panel's own step, then the heart shown without raising its change event.
    void OnEnabled() override;
};
