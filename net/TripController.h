#pragma once
// auto* dev = object->Add<BlogAPI::TripController>();
// dev->GetTrips();   // later: dev->trips holds the trip terms
//
// Development actions around leads: read leads by e-mail, list the trip terms, create a
// lead. Their results land in the fields; failures are logged as errors. The lead form
// carries no account fields: the bearer token is the authentication, and a site would
// store a "password" field as the post's password, in the clear.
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

    // True from an action's start until its first answer, whatever it is (a failed token
    // included); the failure's text, if any, is then in GetLastError().
    bool IsWaiting() const { return waiting_ > 0; }
    const std::string& GetLastError() const { return lastError_; }

private:
    void Begin();
    void Answered(std::string error);

    int waiting_ = 0;
    std::string lastError_;
};

}  // namespace BlogAPI
