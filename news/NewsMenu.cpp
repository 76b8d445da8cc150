/*
 * Builds the rows of the alerts list and slides a panel in and out. OnStarted and AddNew both go
 * through PlaceRow, which makes a row from the template and fills its texts. BlogTweenAnim is
 * independent of the list and moves its own object by world-position tweens.
 */
#include "news/NewsMenu.h"

#include "engine/Log.h"
#include "engine/NumberText.h"
#include "engine/Runtime.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayout.h"
#include "news/AlertTemplate.h"
#include "trips/TripManager.h"

// Returns the new row, or null when the template or container is unset or the row cannot be made.
// A row without an AlertTemplate is still placed, with its texts unchanged.
engine::Object* NewsMenu::PlaceRow(const std::string& description, const std::string& timeSpace) {
    engine::Object* parent = t.Get();
    if (!alertTemplate || parent == nullptr) {
        engine::Log::Warning("The alerts list on \"" + GetObject().GetName() + "\" has no row template or no container");
        return nullptr;
    }
    engine::Object* row = GetRuntime().Instantiate(alertTemplate, parent, "Alert");
    if (row == nullptr) return nullptr;
    if (AlertTemplate* fields = row->FindInChildren<AlertTemplate>(true)) {
        if (engine::Text* text = fields->description.Get()) text->text = description;
        if (engine::Text* text = fields->timeSpace.Get()) text->text = timeSpace;
    }
    return row;
}

void NewsMenu::OnStarted() {
    if (TripManager* trips = TripManager::instance.Get()) {
        const std::string& locale = GetRuntime().GetPlatform().locale;
        for (const auto& trip : trips->tripsToAlert) {
            // The list of trips may hold null entries, which get no row.
            if (!trip) continue;
            PlaceRow(trip->Destination + " é uma otima viagem", "Há " + engine::FormatGeneral(trip->Date, locale) + " dias atrás");
        }
    }
    // Runs once after all rows are placed, and also when there is no trip manager.
    engine::RebuildLayoutNow(GetObject());
}

void NewsMenu::AddNew(const std::string& description, const std::string& timeSpace) {
    engine::Object* row = PlaceRow(description, timeSpace);
    if (row != nullptr && row->GetParent() != t.Get()) row->SetParent(t.Get());
}

void BlogTweenAnim::TakeOut() {
    engine::Vec3 to = GetObject().WorldPosition();
    // Only x changes. On a screen 1080 wide the target is -1080, a full width left of the origin.
    to.x = -static_cast<float>(GetRuntime().GetScreen().Width());
    GetRuntime().GetTweens().MoveWorld(GetObject(), to, 1.0);
}

void BlogTweenAnim::BringIn() {
    engine::Vec3 to = GetObject().WorldPosition();
    // Halved before the conversion to float, so an odd width of 1081 gives 540, a whole pixel.
    to.x = static_cast<float>(GetRuntime().GetScreen().Width() / 2);
    GetRuntime().GetTweens().MoveWorld(GetObject(), to, 1.0);
}
