#pragma once
// TripManager::instance->trips   // the catalogue of the menu scene; empty slots are skipped
//
// The catalogue manager: the trips and cruises the options groups list and the trips the
// alerts list announces. The scene's author fills the lists.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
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

protected:
    void OnCreated() override { instance = this; }
    void OnStarted() override;
};
