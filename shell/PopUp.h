#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

// Holds the scene's no-content notice, shown when a chosen trip or link has nothing to show.
class PopUp : public engine::Component {
public:
    engine::Handle<engine::Object> FakePopUp;
};
