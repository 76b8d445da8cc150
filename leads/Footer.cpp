/*
 * Ties the heart toggle to the favourites of the trip on screen. Enabling the panel sets the heart
 * from the manager's list, and a tap goes the other way, from the heart's new state to the list.
 * The stored e-mail decides the path of a tap: with one, the manager saves or removes the trip;
 * without one, the trip's id is parked in the settings and the registration opens.
 */
#include "leads/Footer.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/UsageEvents.h"
#include "engine/ui/Toggle.h"
#include "leads/FavoriteManager.h"
#include "shell/MenuManagment.h"
#include "shell/SettingsKeys.h"
#include "trips/TripMenu.h"

namespace {

// Null when the view is gone or shows no trip; ServerId answers none for a null trip, so callers
// can pass the result straight on.
std::shared_ptr<Trip> TripOnScreen(const engine::Handle<TripMenu>& view) {
    const TripMenu* menu = view.Get();
    return menu != nullptr ? menu->currentTrip : nullptr;
}

}  // namespace

void Footer::OnEnabled() {
    MenuBase::OnEnabled();
    const std::shared_ptr<Trip> trip = TripOnScreen(tripMenu);
    engine::Log::Info(trip ? trip->Destination : std::string());
    bool favourite = false;
    if (const FavoriteManager* favorites = manager.Get()) {
        if (const auto id = favorites->ServerId(trip)) {
            const auto& ids = favorites->FavoritesIDs;
            favourite = std::find(ids.begin(), ids.end(), *id) != ids.end();
        }
    }
    // Set without notifying, because a change event would run ToggleFavorite and write a favourite
    // that the user did not tap.
    if (engine::Toggle* toggle = heart.Get()) toggle->SetIsOnWithoutNotify(favourite);
}

void Footer::ToggleFavorite() {
    const MenuManagment* menus = MenuManagment::instance.Get();
    // Taps have no effect on the favourites until the menu manager exists and its `loadFavorites`
    // is set.
    if (menus == nullptr || !menus->loadFavorites) return;
    engine::Toggle* toggle = heart.Get();
    FavoriteManager* favorites = manager.Get();
    const std::shared_ptr<Trip> trip = TripOnScreen(tripMenu);
    if (toggle == nullptr) return;
    const bool on = toggle->IsOn();
    auto& settings = engine::Settings::Current();
    // Any non-empty text counts here; whether it is a real address is left to the lead lookup,
    // which finds no lead for a rejected one.
    if (!settings.ReadText(SettingsKeys::kUserEmail).empty()) {
        const std::string destination = trip ? trip->Destination : std::string();
        if (on) {
            if (favorites != nullptr) favorites->SaveFavorites(trip);
            engine::UsageEvents::Current().Send("Add_Trip_Favorite" + destination);
        } else {
            if (favorites != nullptr) favorites->RemoveFavorites(trip);
            engine::UsageEvents::Current().Send("Remove_Trip_Favorite" + destination);
        }
        return;
    }
    // Turning the heart off without an e-mail neither parks a trip nor opens the registration.
    if (!on) return;
    // The key holds one id, so a later tap replaces the trip that was waiting. A trip without a
    // server id parks nothing, yet the registration still opens.
    if (favorites != nullptr)
        if (const auto id = favorites->ServerId(trip)) settings.WriteInt(SettingsKeys::kToFavorite, *id);
    if (MenuManagment* opener = MenuManagment::instance.Get()) opener->OpenSubscribe();
}

void Footer::CheckBestMonth() {
    if (MenuManagment* menus = MenuManagment::instance.Get()) menus->OpenMonth();
}
