#pragma once
// The "Menu" scene with its trip parts, reached as a person reaches them: touches through hit
// testing at the centre of what is pressed, swipes over the slideshow, the back key.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/UsageEvents.h"
#include "engine/ui/UiControl.h"
#include "engine/ui/UiHitTest.h"
#include "engine/ui/UiRect.h"
#include "motion/SlideShow.h"
#include "shell/DropMenu.h"
#include "tests/shell/MenuFixture.h"
#include "trips/TripManager.h"
#include "trips/TripMenu.h"

class TripFixture : public MenuFixture {
public:
    // A finger put on the element's centre, moved `dx` pixels sideways over six frames, lifted.
    void Swipe(const std::string& path, float dx) {
        engine::Vec2 at = Centre(path);
        Touch(at, engine::TouchPhase::Began);
        for (int i = 0; i < 6; ++i) {
            at.x += dx / 6;
            Touch(at, engine::TouchPhase::Moved, {dx / 6, 0});
        }
        Touch(at, engine::TouchPhase::Ended);
    }
    void Back() {
        runtime->GetInput().QueueBack();
        runtime->Frame();
    }
    // Panels slide for 0.75 s.
    void Settle(double seconds = 1) { runtime->RunFor(seconds); }

    // A trip made for the test and registered as a shipped trip; its pictures are shipped ones.
    std::shared_ptr<Trip> MakeTrip(const std::string& name, size_t pictures, bool twoSpaces = false) {
        static const char* const kPictures[] = {"amalfi-costa", "bora-bora-lagoa", "dubai-dunas", "fiordes-noruega",
                                                "islandia-aurora", "maldivas-bangalo", "marrakech-agafay",
                                                "patagonia-torres", "quioto-outono", "santorini-caldeira", "toscana-colinas"};
        auto trip = std::make_shared<Trip>();
        trip->assetName = name;
        trip->Destination = name;
        trip->Description = "Um roteiro de teste.";
        trip->videoName = "teste.mp4";
        trip->linkInfo = "https://calvora.example/viagens/" + name;
        trip->twoSpaces = twoSpaces;
        for (size_t i = 0; i < pictures; ++i)
            trip->images.push_back({std::string("trips/pictures/") + kPictures[i % 11] + ".jpg"});
        runtime->GetResources().RegisterAsset(name, trip);
        return trip;
    }
    // The catalogue's trips from now on; the options list is built again from them.
    void UseTrips(std::vector<std::shared_ptr<Trip>> trips) {
        TripManager::instance->trips = std::move(trips);
        TripManager::instance->onTripsChanged.Invoke();
    }
    // Opens a trip of the catalogue from the options list, by touch, from the globe screen or
    // the open options menu. Returns what went wrong, or the empty text.
    std::string OpenFromOptions(const std::string& assetName) {
        if (manager->currentMenu == MenuTypes::Main) {
            if (std::string e = Tap("Header/MenuButton"); !e.empty()) return e;
            Settle();
        }
        if (!At("OptionsMenu/Scroll/List/Viagens")->Find<DropMenu>()->isOpen) {
            if (std::string e = Tap("OptionsMenu/Scroll/List/Viagens/Header"); !e.empty()) return e;
            runtime->Frame();
        }
        if (std::string e = Tap("OptionsMenu/Scroll/List/Viagens/" + assetName); !e.empty()) return e;
        Settle();
        return {};
    }

    TripMenu* View() { return manager->tripMenu.Get(); }
    SlideShow* Slides() { return View()->slideShow.Get(); }
    // Live slide objects under the slideshow, whatever the slideshow's list says.
    size_t SlideObjects() {
        size_t n = 0;
        engine::Object& holder = Slides()->GetObject();
        for (size_t i = 0; i < holder.ChildCount(); ++i) n += holder.Child(i)->GetName().rfind("Slide", 0) == 0 && holder.Child(i)->GetName() != "SliderControl";
        return n;
    }
    size_t DotsShown() {
        return static_cast<size_t>(std::count_if(View()->sliderButtons.begin(), View()->sliderButtons.end(),
                                                 [](const auto& d) { return d && d->IsActiveSelf(); }));
    }
    bool Sent(const std::string& name) {
        const auto& events = engine::UsageEvents::Current().Recorded();
        return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.name == name; });
    }
};
