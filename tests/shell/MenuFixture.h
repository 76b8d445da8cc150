#pragma once
// The app's own "Menu" scene on the fixed clock, with handles to the parts the tests press.
#include <functional>
#include <memory>
#include <string>

#include "app/MenuScene.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiControl.h"
#include "engine/ui/UiHitTest.h"
#include "engine/ui/UiRect.h"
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

    // The element at `path` under the active scene's "Canvas/".
    engine::Object* At(const std::string& path) { return runtime->GetScenes().Active()->FindPath("Canvas/" + path); }
    bool Shown(const std::string& path) {
        engine::Object* o = At(path);
        return o != nullptr && o->IsActiveInTree();
    }
    engine::Vec2 Centre(const std::string& path) {
        const engine::UiBox box = engine::RectOf(*At(path))->WorldRect();
        return {box.x + box.width / 2, box.y + box.height / 2};
    }
    // One finger event, then a frame.
    void Touch(engine::Vec2 at, engine::TouchPhase phase, engine::Vec2 delta = {}, int id = 0) {
        runtime->GetInput().Queue({.id = id, .position = at, .delta = delta, .phase = phase});
        runtime->Frame();
    }
    // Touches the element's centre through hit testing, down in one frame and up in the next.
    // Returns what took the touch when it was not the element, or the empty text.
    std::string Tap(const std::string& path) {
        engine::Object* o = At(path);
        if (o == nullptr) return "there is no " + path;
        if (!o->IsActiveInTree()) return path + " is not shown";
        const engine::Vec2 centre = Centre(path);
        const engine::UiHit hit = engine::UiHitTest::Probe(runtime->GetScenes(), centre);
        Touch(centre, engine::TouchPhase::Began);
        Touch(centre, engine::TouchPhase::Ended);
        if (hit.control != nullptr && hit.control == o->Find<engine::UiControl>()) return {};
        return path + " is covered by " + (hit.object != nullptr ? hit.object->GetName() : std::string("nothing that takes touches"));
    }

    engine::Handle<MenuManagment> manager;
};
