#pragma once
// auto* entry = row->Add<OptionBehaviour>(); entry->name = label; entry->SetOption(trip);
// button->onClick.Add([h = Handle<OptionBehaviour>(entry)] { if (h) h->OpenTripMenu(); });
//
// One entry of the options list: opens its trip in the trip view, with the trip's link and
// media, and counts the visit; an entry without a trip shows the no-content notice.
#include <memory>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "trips/Trip.h"

namespace engine {
class Text;
}
class PopUp;

class OptionBehaviour : public engine::Component {
public:
    std::shared_ptr<Trip> currentTrip;
    engine::Handle<engine::Text> name;
    bool useFooter = false;
    engine::Handle<PopUp> popUp;

    void SetOption(const std::shared_ptr<Trip>& trip);
    void OpenTripMenu();

protected:
    void OnCreated() override;
};
