#pragma once
// manager->openLink->linkInfo = trip->linkInfo;   // set whenever a trip view opens
// link->DirectLink();                             // the trip view's link button
//
// Opens the link of the trip on screen in the device's browser or, for the marker "velunor",
// turns the trip view into the special trip. Only http and https addresses reach the
// browser; an empty link or any other text shows the no-content notice instead.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

class PopUp;
class Trip;

class OpenLink : public engine::Component {
public:
    static constexpr const char* kMarker = "velunor";

    std::string linkInfo;
    std::shared_ptr<Trip> mapTrip;  // the special trip the marker opens

    void LinkURL(const std::string& _link);
    void DirectLink();
    void OpenTripMap() { StartRoutine(IEOpenTripMap()); }
    engine::Routine IEOpenTripMap();

protected:
    void OnStarted() override;

private:
    void ShowNotice();
    // Opens a web address; anything else shows the notice (the platform logs why).
    void Browse(const std::string& link);

    engine::Handle<PopUp> popUp;
    engine::Handle<engine::Object> panelVideoPopUp;
};
