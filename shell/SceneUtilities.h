#pragma once
// The small components that scenes share: the first scene's loader, the AR button's date
// switch, the device usage event, and two components that only hold a place in scenes.
#include <memory>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Scene.h"

// Lives in the first scene: loads "Menu" in its place.
class ObbExtractor : public engine::Component {
public:
    std::shared_ptr<engine::SceneLoad> asyncOp;  // kept for the scene's author; not used

protected:
    void OnCreated() override;
};

// Shows the AR button from 3 June 2019 on (local date of the device).
class CheckDate : public engine::Component {
public:
    engine::Handle<engine::Object> button_AR;

protected:
    void OnStarted() override;
};

// Sends the device model once per scene load that holds one; outlives its scene.
class AnalyticsDevices : public engine::Component {
protected:
    void OnCreated() override;
};

class AnalyticsManager : public engine::Component {};
class FacebookManager : public engine::Component {};
