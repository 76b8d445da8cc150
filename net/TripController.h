#pragma once
// auto* dev = object->Add<BlogAPI::TripController>();
// dev->GetTrips();   // later: dev->trips holds the trip terms
//
// Development actions around leads: read leads by e-mail, list the trip terms, create a
// lead. Their results land in the fields; failures are logged as errors.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "net/LeadRecords.h"

namespace BlogAPI {

class TripController : public engine::Component {
public:
    TripController();

    std::optional<std::vector<net::LeedData>> leeds;
    std::optional<std::vector<net::TripData>> trips;
    std::string email;
    std::string title = "test_user";
    std::vector<int32_t> viagens{2, 3};

    void GetLeeds();   // "Get Leeds"
    void GetTrips();   // "Get Trips"
    void PostLeeds();  // "Post Leeds"
};

}  // namespace BlogAPI
