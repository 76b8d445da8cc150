/*
 * Decides what a tap on a link does: open the browser, switch the trip view to the special trip,
 * or show a notice. The direct path reads the stored link text, tests for empty text first, then
 * for the marker, and treats the rest as an address. Every address goes through one helper, which
 * shows the notice when the platform refuses it.
 */
#include "contact/OpenLink.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "media/VideoOrScene.h"
#include "shell/MenuManagment.h"
#include "shell/PopUp.h"
#include "trips/Trip.h"
#include "trips/TripMenu.h"

void OpenLink::OnStarted() {
    popUp = GetRuntime().GetScenes().FindFirstActive<PopUp>();
    // Taken once at start; with no manager at that moment the handle stays empty and DirectLink
    // skips its shade step.
    if (const MenuManagment* manager = MenuManagment::instance.Get()) panelVideoPopUp = manager->fadeUrl;
}

void OpenLink::ShowNotice() {
    if (PopUp* notice = popUp.Get())
        if (engine::Object* o = notice->FakePopUp.Get()) o->Activate();
}

void OpenLink::Browse(const std::string& link) {
    if (!GetRuntime().GetPlatform().OpenUrl(link)) ShowNotice();
}

// Takes the address from the caller and, unlike DirectLink, neither compares it with the marker
// nor looks at the shade.
void OpenLink::LinkURL(const std::string& _link) {
    if (_link.empty()) ShowNotice();
    else Browse(_link);
}

void OpenLink::DirectLink() {
    if (linkInfo.empty()) {
        ShowNotice();
        return;
    }
    MenuManagment* manager = MenuManagment::instance.Get();
    if (linkInfo == kMarker) {
        TripMenu* view = manager != nullptr ? manager->tripMenu.Get() : nullptr;
        if (view == nullptr || !mapTrip) {
            engine::Log::Warning("The link marker needs the trip view and the special trip; neither is set");
            ShowNotice();
            return;
        }
        // The trip, the router's video name and the info button are all settled before UpdateMenu
        // runs, and the return keeps the marker from reaching the browser as an address.
        view->currentTrip = mapTrip;
        if (VideoOrScene* router = manager->VideoOrScene.Get()) router->videoName = mapTrip->videoName;
        if (engine::Object* info = view->buttonInfo.Get()) info->Deactivate();
        view->UpdateMenu();
        return;
    }
    engine::Log::Info(linkInfo);
    if (const engine::Object* shade = panelVideoPopUp.Get(); shade != nullptr && shade->IsActiveSelf() && manager != nullptr)
        manager->ClosePopUR();
    Browse(linkInfo);
}

engine::Routine OpenLink::IEOpenTripMap() {
    const MenuManagment* manager = MenuManagment::instance.Get();
    TripMenu* view = manager != nullptr ? manager->tripMenu.Get() : nullptr;
    if (view == nullptr) co_return;
    view->currentTrip = mapTrip;
    // The view may go away during the 0.1 second wait, so it is resolved again through a handle
    // afterwards.
    const engine::Handle<TripMenu> waiting = view;
    co_await engine::Seconds(0.1);
    if (TripMenu* shown = waiting.Get()) shown->UpdateMenu();
}
