#pragma once
#include <memory>

#include "engine/Component.h"
#include "trips/Trip.h"

// The trip view. So far it only receives the chosen trip from the menu manager.
class TripMenu : public engine::Component {
public:
    std::shared_ptr<Trip> currentTrip;
};
