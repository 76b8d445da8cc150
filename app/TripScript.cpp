/*
 * Turns the state of slide shows, the globe, trip menus and month texts into short facts for a
 * dump, and runs the trip catalogue's server connection on request. The describer is called for
 * one object at a time and searches the scenes to learn whether a slide show, menu or month list
 * refers to it. The connection is driven by running frames until the catalogue reports that it has
 * finished, and the result is printed from the catalogue's own lists.
 */
#include "app/TripScript.h"

#include <chrono>
#include <cmath>
#include <ostream>
#include <thread>

#include "app/ScriptRunner.h"
#include "engine/Runtime.h"
#include "engine/ShareSheet.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "motion/SlideShow.h"
#include "trips/GlobeRotation.h"
#include "trips/MenuMonth.h"
#include "trips/TripManager.h"
#include "trips/TripMenu.h"

namespace {

template <class T>
int IndexOf(const std::vector<engine::Handle<T>>& list, const T* item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == item) return static_cast<int>(i);
    return -1;
}

void Describe(const engine::Object& o, std::vector<std::string>& facts) {
    if (auto* sheet = o.Find<engine::ShareSheet>()) facts.push_back("share=\"" + sheet->text + "\"");
    if (auto* show = o.Find<SlideShow>())
        facts.push_back("slides=" + std::to_string(show->slides.size()) + " on show=" + std::to_string(show->CurrentSlide()) +
                        (show->IsRunning() ? " moving" : ""));
    if (auto* globe = o.Find<GlobeRotation>()) {
        // A press outranks turning, so a globe with both flags set reads as held. The spin comes
        // from the rotation of the globe object itself, rounded to whole degrees (44.6 prints as
        // 45), or is 0 when no such object is set.
        const char* state = globe->buttonPress ? "held" : globe->rotateGlobe ? "turning" : "resting";
        const float spin = globe->globe ? GlobeRotation::WrapAngle(globe->globe->localRotation.ToEuler().y) : 0.0f;
        facts.push_back(std::string("globe ") + state + " spin=" + std::to_string(static_cast<int>(std::lround(spin))) +
                        " last release=" + std::to_string(static_cast<int>(std::lround(globe->localRotation))));
    }
    const auto& scenes = engine::Runtime::Current().GetScenes();
    const engine::Image* image = o.Find<engine::Image>();
    if (image != nullptr && !image->IsEnabled()) facts.emplace_back("image off");
    // The lists belong to the shows, and a slide does not know its own place, so each show is
    // asked and the position in its list becomes the slide number.
    for (const SlideShow* show : scenes.FindAll<SlideShow>()) {
        if (const int i = IndexOf(show->slides, engine::RectOf(o)); i >= 0) {
            const engine::Vec3 at = o.WorldPosition();
            facts.push_back("slide " + std::to_string(i) + " at x=" + std::to_string(static_cast<int>(at.x)));
        }
    }
    // Goes by colour: the dot painted in colorUnSelect is the one reported as on show, whatever
    // that name suggests.
    for (const TripMenu* view : scenes.FindAll<TripMenu>())
        if (image != nullptr && IndexOf(view->sliderButtonsImagens, image) >= 0)
            facts.push_back(image->color == view->colorUnSelect ? "dot on show" : "dot");
    if (const auto* text = o.Find<engine::Text>())
        for (const MenuMonth* month : scenes.FindAll<MenuMonth>())
            if (IndexOf(month->textsMonts, text) >= 0) facts.push_back(text->color == month->colors[0] ? "good month" : "month");
}

}  // namespace

void RegisterTripScriptFeatures(ScriptRunner& runner) { runner.AddDescriber(Describe); }

std::string RunConnectTrips(std::ostream& out) {
    auto& rt = engine::Runtime::Current();
    TripManager* catalogue = TripManager::instance.Get();
    if (catalogue == nullptr) return "dev connect-trips needs the \"Menu\" scene's catalogue; wait for the scene first";
    const engine::Handle<TripManager> handle = catalogue;
    // The wait below relies on IsConnecting being true once the routine has started. If it were
    // not, the loop would end at once and whatever LastConnection then held would be judged.
    catalogue->StartRoutine(catalogue->ConnectToServer());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (handle && handle->IsConnecting()) {
        if (std::chrono::steady_clock::now() > deadline) return "dev connect-trips got no answer within 15 s; see the log";
        rt.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!handle) return "dev connect-trips: the catalogue went away";
    if (!handle->LastConnection() || !handle->LastConnection()->IsOk())
        return "dev connect-trips failed: " + (handle->LastConnection() ? handle->LastConnection()->Error() : std::string("no answer"));
    // Pairs the catalogue's list with the server's answer by position. An empty entry prints the
    // answer's title as a trip that is not shipped; where the answer is the shorter list, the id
    // is 0 and the title blank.
    auto list = [&](const char* what, const std::vector<std::shared_ptr<Trip>>& trips, const std::vector<TripLoad>& answer) {
        for (size_t i = 0; i < trips.size(); ++i) {
            out << what << " " << (i < answer.size() ? answer[i].id : 0) << " ";
            if (trips[i]) out << trips[i]->assetName << "\n";
            else out << "(no shipped trip \"" << (i < answer.size() ? answer[i].title : std::string()) << "\")\n";
        }
    };
    list("trip", handle->trips, handle->loadedTrips.trips);
    list("cruise", handle->cruises, handle->loadedTrips.cruise);
    return {};
}
