#pragma once
// favorites->SaveFavorites(trip);      // the heart turned on: adds the trip's server id and writes
// favorites->RemoveFavorites(trip);    // the heart turned off
//
// The user's favourite trips: a list of the content server's trip ids, held in memory only,
// filled from the user's lead record and written back to it whole after every change (the
// device's list replaces the server's; there is no merge). The author gives two parallel
// lists: `trips` and each trip's server id in `tripIds`. An id that no authored trip has is
// carried along and written back, but never shown.
//
// Writes are one at a time: a change made while one is under way is written by one more
// write when it ends, with the list as it is then, so the server never ends with an older
// list than the device's.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "trips/Trip.h"

class FavoriteManager : public engine::Component {
public:
    std::vector<int32_t> FavoritesIDs;  // in the order added or loaded; duplicates allowed
    std::vector<int32_t> tripIds;       // authored: server ids, parallel to `trips`
    std::vector<std::shared_ptr<Trip>> trips;

    // Appends the lead's favourites (the list is not cleared first), then takes over a trip
    // waiting in "ToFavorite". Runs when the component first runs and after a registration.
    void LoadFromBackend();
    void SaveFavorites(const std::shared_ptr<Trip>& trip);
    void AddFavorite(int32_t id);
    // Removes the first occurrence of the trip's server id.
    void RemoveFavorites(const std::shared_ptr<Trip>& trip);
    void UpdateFavorites();

    // The id at the trip's first place in `trips`; none for a trip that is not there.
    std::optional<int32_t> ServerId(const std::shared_ptr<Trip>& trip) const;
    // The trip at the id's first place in `tripIds`; null for an id no authored trip has.
    std::shared_ptr<Trip> TripOf(int32_t id) const;
    // True from the start of a write until it and any follow-up have ended.
    bool IsSaving() const { return saving_; }

protected:
    void OnStarted() override { LoadFromBackend(); }

private:
    void ReadEmail();
    void OpenRegistration();
    void SaveEnded(bool wrote);

    std::string email;
    bool saving_ = false;
    bool changedWhileSaving_ = false;
    std::vector<int32_t> written_;  // the list the write under way sent
};
