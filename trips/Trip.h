#pragma once
// std::shared_ptr<Trip> t = runtime.GetResources().FindAsset<Trip>("Maldivas");
//
// One catalogue entry: an authored record shipped with the app (assets/trips/*.json),
// registered as an asset under its asset name. Nothing changes a trip at run time.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Resources.h"

class Trip : public engine::Asset {
public:
    std::vector<engine::Sprite> images;  // slide order; element 0 is the thumbnail
    engine::Sprite InteractionType;
    std::string Destination;
    std::string Description;
    double Date = 0;                     // age of the announcement, in days
    std::array<bool, 12> months{};       // best months, all false until authored
    std::string localization;
    std::string favoriteTemplate;        // path of an object template
    std::string videoName;
    std::string linkInfo;
    bool twoSpaces = false;
    std::string title;
};

// Reads every trip record under "trips/" of the shipped resources and registers each under
// its asset name. A record that cannot be read is skipped with a warning naming the file.
// Returns how many trips were registered.
int LoadTripAssets(engine::Resources& resources);
