#pragma once
// manager->tripMenu->currentTrip = trip; panel->ToggleMenu(true);   // enabling builds the view
//
// The trip view: one trip's pictures as a slideshow with its dots, its name and description in
// the one- or two-column layout, its media button, and the controls of the special trip
// (asset name "Velunor") or of every other one. Each enabling builds the slides afresh and
// each disabling destroys them, so a trip's slides exist only while the view is shown.
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Color.h"
#include "shell/MenuBase.h"
#include "trips/Trip.h"

namespace engine {
class ScrollView;
class Text;
class Image;
}  // namespace engine
class SlideShow;

class TripMenu : public MenuBase {
public:
    static constexpr const char* kSpecialTrip = "Velunor";

    std::shared_ptr<Trip> currentTrip;
    // An authoring switch that rebuilds the view while a scene is edited; scenes built in
    // code have no edit mode, so it is kept only with the author's data.
    bool updateTrip = false;
    engine::Resources::Template ImageTemplate;  // one slide: an image with a ResizeToFill
    std::vector<engine::Handle<engine::Object>> sliderButtons;
    std::vector<engine::Handle<engine::Image>> sliderButtonsImagens;
    std::vector<engine::Handle<engine::Object>> normalTrip;
    std::vector<engine::Handle<engine::Object>> velunorTrip;
    engine::Color colorSelect;
    engine::Color colorUnSelect;
    engine::Handle<SlideShow> slideShow;
    engine::Handle<engine::ScrollView> scrollText1;
    engine::Handle<engine::ScrollView> scrollText2;
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> title2;
    engine::Handle<engine::Text> description;
    engine::Handle<engine::Text> description2;
    engine::Handle<engine::Object> buttonInfo;
    engine::Handle<engine::Object> buttonVideo;
    engine::Handle<engine::Object> buttonReserve;
    engine::Handle<engine::Object> twoSpaces;
    engine::Handle<engine::Object> oneSpace;

    // Rebuilds the view from `currentTrip`; returns at once, the text views reach their top
    // 0.3 s later.
    void UpdateMenu();
    void EnableMediaButton();
    void SetupEspecialTrip(bool Velunor);
    engine::Routine IEUpdateScroll();

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void DestroySlides();
};
