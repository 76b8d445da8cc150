#pragma once
// TripMenu* view = AddTripView(canvas, kHeader, kFooter);   // while the "Menu" scene is built
// AddBestMonths(*monthPanel, *view);
// WireTrips(scene, *manager, *catalogue);                   // once every panel exists
//
// The trip parts of the "Menu" scene: the trip view with its slideshow, dots, both text
// layouts and buttons; the best-months panel; the options list's entries; the globe with its
// touch areas; the link component and the share control.
#include <memory>
#include <vector>

namespace engine {
class Object;
class Scene;
}  // namespace engine
class DropMenu;
class MenuBase;
class MenuManagment;
class Trip;
class TripManager;
class TripMenu;

// The trip view panel, below the header and above the footer, closed until opened.
TripMenu* AddTripView(engine::Object* canvas, float header, float footer);
// Fills the best-months panel: the trip's location and the twelve months.
void AddBestMonths(MenuBase& panel, TripMenu& view);
// One entry of the options list per trip, under the group's header; empty slots are skipped.
void AddTripOptions(DropMenu& group, const std::vector<std::shared_ptr<Trip>>& trips);
// Hooks the trip parts to the menu manager, the catalogue and the globe.
void WireTrips(engine::Scene& scene, MenuManagment& manager, TripManager& catalogue);
