#pragma once
// FavoritesID list; net::FromJson(text, list);
//
// The two records declared for a favourites list, described for the JSON reader like every
// record. No operation reads or writes them: the favourites live in the lead's "viagens".
#include <cstdint>
#include <string>
#include <vector>

#include "net/JsonRecord.h"

struct Favorites {
    int32_t id = 0;
    std::string title;
    std::string description;
    std::string type;
    std::string created_at;
    std::string updated_at;
};

struct FavoritesID {
    std::vector<Favorites> favorites;
};

BOOST_DESCRIBE_STRUCT(Favorites, (), (id, title, description, type, created_at, updated_at))
BOOST_DESCRIBE_STRUCT(FavoritesID, (), (favorites))
