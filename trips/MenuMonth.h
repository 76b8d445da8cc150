#pragma once
// month->tripMenu = view;   // each time the panel is enabled it shows the view's trip
//
// The best-months panel: the trip's location and, for each of the twelve months, the mark of
// a good month or of an ordinary one and the month's label in the matching colour.
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Color.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class TripMenu;

class MenuMonth : public engine::Component {
public:
    std::array<engine::Color, 2> colors;  // 0: a good month's label, 1: the others
    std::vector<engine::Handle<engine::Image>> imageMonthFull;  // 12 marks of a good month
    std::vector<engine::Handle<engine::Image>> imageMonthFill;  // 12 marks of an ordinary month
    std::vector<engine::Handle<engine::Text>> textsMonts;       // 12 labels
    engine::Handle<engine::Text> textLocalization;
    engine::Handle<TripMenu> tripMenu;

protected:
    void OnEnabled() override;
};
