#pragma once
// The author's marker on a favourites item; it has no fields and does nothing.
#include "engine/Component.h"

class FavoriteOption : public engine::Component {};
