#pragma once
// TripManager::instance->trips   // the catalogue of the menu scene; empty slots are skipped
// manager->StartRoutine(manager->ConnectToServer());   // the legacy API's trip list replaces it
//
// The catalogue manager: the trips and cruises the options groups list and the trips the
// alerts list announces. The scene's author fills the lists; the legacy API's trip list can
// replace the trips and cruises, by asset name.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Result.h"
#include "engine/ui/Listeners.h"
#include "trips/Trip.h"

// One trip of the legacy API's trip list.
struct TripLoad {
    int32_t id = 0;
    std::string title;  // the asset name of the trip
    std::string description;
    std::string created;
};

// The legacy API's whole trip-list answer.
struct TripLoader {
    std::vector<TripLoad> trips;
    std::vector<TripLoad> cruise;
};

class TripManager : public engine::Component {
public:
    static inline engine::Handle<TripManager> instance;

    std::vector<std::shared_ptr<Trip>> tripsToAlert;
    std::vector<std::shared_ptr<Trip>> trips;
    std::vector<std::shared_ptr<Trip>> cruises;
    TripLoader loadedTrips;

    // Heard when `trips` and `cruises` have been replaced, so that lists built from them
    // are built again.
    engine::Listeners<> onTripsChanged;

    // Asks the legacy API for its trip list and, when the answer reads, rebuilds `trips` and
    // `cruises` from the shipped trips its titles name (a title that names none leaves an
    // empty slot). A failed request or an answer that does not read is logged and leaves both
    // as they were. Either way the menu's loading cover is then hidden, but never before the
    // menu's start-up has hidden it.
    engine::Routine ConnectToServer();
    bool IsConnecting() const { return connecting_; }
    // The outcome of the last connection whose answer has come; none before the first.
    const std::optional<engine::Result<>>& LastConnection() const { return lastConnection_; }

protected:
    void OnCreated() override { instance = this; }
    void OnStarted() override;

private:
    bool connecting_ = false;
    std::optional<engine::Result<>> lastConnection_;
};
