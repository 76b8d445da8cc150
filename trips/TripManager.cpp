/*
 * Swaps the menu's trip and cruise lists for the shipped trips that the server's answer names,
 * then takes down the loading cover. The server decides only which trips appear and in what order;
 * their content comes from the registered assets, so those must be loaded before the answer
 * arrives. ConnectToServer suspends twice, first for the request and then for the menu.
 */
#include "trips/TripManager.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "net/Config.h"
#include "net/JsonRecord.h"
#include "net/Redact.h"
#include "net/WebRequest.h"
#include "shell/MenuManagment.h"

// Boost.Describe sees only the members listed here, so a field added to either struct has to be
// added to its list too.
BOOST_DESCRIBE_STRUCT(TripLoad, (), (id, title, description, created))
BOOST_DESCRIBE_STRUCT(TripLoader, (), (trips, cruise))

namespace {

// Keeps one slot per entry in the server's order, so out[i] belongs to list[i] even when a title
// finds no trip.
std::vector<std::shared_ptr<Trip>> ShippedTrips(const std::vector<TripLoad>& list, const engine::Resources& resources) {
    std::vector<std::shared_ptr<Trip>> out;
    out.reserve(list.size());
    for (const TripLoad& entry : list) out.push_back(resources.FindAsset<Trip>(entry.title));
    return out;
}

}  // namespace

void TripManager::OnStarted() { engine::Log::Info("TripManager start"); }

engine::Routine TripManager::ConnectToServer() {
    connecting_ = true;
    auto request = net::WebRequest::Get(net::Config::Current().legacyApi + "trip", {});
    engine::Log::Info("Connection Commencing");
    co_await engine::WaitFor(request);
    engine::Log::Info("<color=green><b>Connection Done </b></color>");
    if (request->Succeeded()) {
        engine::Log::Info("<color=green><b>Success</b></color>");
        engine::Log::Info(net::RedactSecrets(request->Body()));
        TripLoader answer;
        if (engine::Result<> read = net::FromJson(request->Body(), answer)) {
            const engine::Resources& resources = GetRuntime().GetResources();
            // Both lists are built before `answer` is moved away, and listeners are called last so
            // that they see the new lists and outcome.
            trips = ShippedTrips(answer.trips, resources);
            cruises = ShippedTrips(answer.cruise, resources);
            loadedTrips = std::move(answer);
            lastConnection_ = engine::Result<>::Ok();
            onTripsChanged.Invoke();
        } else {
            // The shipped catalogue stays rather than being emptied by an answer we cannot read.
            lastConnection_ = engine::Failure("the trip list does not read: " + read.Error());
        }
    } else {
        lastConnection_ = engine::Failure(request->Error());
    }
    // Each branch above has set `lastConnection_`, so dereferencing the optional is valid here.
    if (!lastConnection_->IsOk()) engine::Log::Error("<color=red> Fail error: </ color > " + lastConnection_->Error());
    // Cleared before the wait below, so IsConnecting() covers the request but not the time spent
    // waiting for the menu.
    connecting_ = false;

    // The start-up routine hides the cover once the menu has settled; an early answer must not
    // uncover the menu while it is still moving into place.
    co_await engine::Until([] {
        // Looked up afresh on each check; a menu that has gone ends the wait instead of holding
        // the routine forever.
        const MenuManagment* manager = MenuManagment::instance.Get();
        return manager == nullptr || manager->AR || manager->loadFavorites;
    });
    if (MenuManagment* manager = MenuManagment::instance.Get())
        if (engine::Object* cover = manager->fakeLoading.Get()) cover->Deactivate();
}
