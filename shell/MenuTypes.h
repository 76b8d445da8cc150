#pragma once
#include <cstdint>

// The menu states of the app shell.
enum class MenuTypes : int32_t {
    Main = 0,
    OptionsMenu = 1,
    OptionsMenu2019 = 2,
    TripView = 3,
    Favorites = 4,
    News = 5,
    Month = 6,
    secondary = 7,
};
