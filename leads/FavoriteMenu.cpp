/*
 * Fills the panel with fresh items whenever it is enabled and empties it when it is disabled, so
 * changes to the favourites show at the next opening. Each id goes through the manager's TripOf to
 * its trip, and the item made from the template gets that trip's picture, caption and tap action.
 * The items are direct children of this object, which is how OnDisabled finds them.
 */
#include "leads/FavoriteMenu.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayout.h"
#include "leads/FavoriteManager.h"
#include "shell/MenuManagment.h"

void FavoriteMenu::OnEnabled() {
    if (engine::ScrollView* scroll = scrollImagens.Get()) scroll->SetVerticalNormalizedPosition(1);
    FavoriteManager* favorites = manager.Get();
    if (favorites != nullptr && favoriteTemplate) {
        // A copy: opening a trip must not change the list being walked.
        const std::vector<int32_t> ids = favorites->FavoritesIDs;
        for (const int32_t id : ids) {
            std::shared_ptr<Trip> trip = favorites->TripOf(id);
            // Ids without an authored trip are skipped here but stay in the manager's list.
            if (!trip) continue;
            engine::Object* item = GetRuntime().Instantiate(favoriteTemplate, &GetObject(), trip->assetName);
            if (item == nullptr) continue;
            if (engine::Image* picture = item->FindInChildren<engine::Image>(true); picture && !trip->images.empty())
                picture->sprite = trip->images[0];
            // The pictures carry no text: a caption in the template names the trip.
            if (engine::Text* caption = item->FindInChildren<engine::Text>(true)) caption->text = trip->Destination;
            if (engine::Button* button = item->FindInChildren<engine::Button>(true)) {
                // The capture shares ownership of the trip, so the tap action does not depend on
                // the id list staying unchanged.
                button->onClick.Add(Id(), [trip] {
                    if (MenuManagment* menus = MenuManagment::instance.Get()) menus->OpenTripMenuFromFavorites(trip);
                });
            }
        }
    }
    // Comes after the loop so that the layout counts the new items; it also runs when nothing was
    // built.
    engine::RebuildLayoutNow(GetObject());
}

void FavoriteMenu::OnDisabled() {
    engine::Object& list = GetObject();
    // Walks from the last child to the first, so the indexes still to be visited hold whether or
    // not Destroy detaches a child at once.
    for (size_t i = list.ChildCount(); i > 0; --i) GetRuntime().Destroy(list.Child(i - 1));
}
