/*
 * Ties one selectable entry to a trip: SetOption stores the trip and shows its destination, and
 * OpenTripMenu opens it through the menu manager. An entry without a trip activates the notice
 * found in OnCreated instead.
 */
#include "trips/OptionBehaviour.h"

#include "contact/OpenLink.h"
#include "engine/Runtime.h"
#include "engine/UsageEvents.h"
#include "engine/ui/Text.h"
#include "media/VideoOrScene.h"
#include "shell/MenuManagment.h"
#include "shell/PopUp.h"

void OptionBehaviour::OnCreated() { popUp = GetRuntime().GetScenes().FindFirstActive<PopUp>(); }

void OptionBehaviour::SetOption(const std::shared_ptr<Trip>& trip) {
    // A null trip leaves the earlier trip and label in place.
    if (!trip) return;
    currentTrip = trip;
    if (engine::Text* label = name.Get()) label->text = trip->Destination;
}

void OptionBehaviour::OpenTripMenu() {
    if (!currentTrip) {
        if (PopUp* notice = popUp.Get())
            if (engine::Object* o = notice->FakePopUp.Get()) o->Activate();
        return;
    }
    const std::shared_ptr<Trip> trip = currentTrip;  // the list may be rebuilt while the view opens
    if (MenuManagment* manager = MenuManagment::instance.Get()) {
        // The link and video are set for this trip before its menu opens.
        if (OpenLink* link = manager->openLink.Get()) link->linkInfo = trip->linkInfo;
        if (VideoOrScene* router = manager->VideoOrScene.Get()) router->CheckText(trip->videoName, trip->Destination);
        manager->OpenTripMenu(trip, useFooter);
    }
    engine::UsageEvents::Current().Send("Trip_" + trip->Destination);
}
