#pragma once
// The app's own "Menu" scene on the fixed clock, with handles to the parts the tests press.
#include <functional>
#include <memory>

#include "app/MenuScene.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "shell/MenuManagment.h"
#include "tests/support/TestRuntime.h"
#include "trips/Trip.h"

class MenuFixture : public velunor_test::RuntimeTest {
public:
    // Builds and loads "Menu"; `adjust` runs on the built scene before it goes live.
    void LoadMenu(std::function<void(MenuManagment&)> adjust = {}) {
        LoadTripAssets(runtime->GetResources());
        LoadScene("Menu", [adjust](engine::Scene& s) {
            BuildMenuScene(s);
            if (adjust) adjust(*s.FindPath("Canvas")->Find<MenuManagment>());
        });
        manager = MenuManagment::instance;
        ASSERT_TRUE(manager) << "the manager sets its instance when it starts";
    }
    // Lets the start-up sequence finish: the options menu peeks and slides away.
    void SettleStartUp() { runtime->RunFor(2.0); }

    MenuBase* Panel(size_t i) { return manager->menus[i].Get(); }
    bool Active(const engine::Handle<MenuBase>& p) { return p && p->GetObject().IsActiveSelf(); }
    const std::string& Icon() { return manager->menuImage->sprite.path; }
    std::shared_ptr<Trip> TripNamed(const char* name) { return runtime->GetResources().FindAsset<Trip>(name); }
    engine::Settings& Store() { return engine::Settings::Current(); }

    engine::Handle<MenuManagment> manager;
};
