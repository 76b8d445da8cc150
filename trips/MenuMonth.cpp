#include "trips/MenuMonth.h"

#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "trips/TripMenu.h"

void MenuMonth::OnEnabled() {
    const TripMenu* view = tripMenu.Get();
    const Trip* trip = view != nullptr ? view->currentTrip.get() : nullptr;
    if (trip == nullptr) {
        engine::Log::Warning("The best-months panel has no trip to show");
        return;
    }
    if (engine::Text* place = textLocalization.Get()) place->text = trip->localization;
    // Each array is read only as far as it goes; a month the trip does not mark is ordinary.
    for (size_t i = 0; i < imageMonthFull.size(); ++i) {
        const bool good = i < trip->months.size() && trip->months[i];
        if (engine::Image* full = imageMonthFull[i].Get()) full->SetEnabled(good);
        if (i < imageMonthFill.size())
            if (engine::Image* fill = imageMonthFill[i].Get()) fill->SetEnabled(!good);
        if (i < textsMonts.size())
            if (engine::Text* label = textsMonts[i].Get()) label->color = colors[good ? 0 : 1];
    }
}
