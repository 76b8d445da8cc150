#include "app/Scenes.h"

#include "app/MenuScene.h"
#include "app/ScriptRunner.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/Log.h"
#include "shell/MenuManagment.h"
#include "trips/Trip.h"
#include "shell/SceneUtilities.h"

namespace {

void BuildFirst(engine::Scene& scene) {
    scene.CreateRoot("ObbExtractor")->Add<ObbExtractor>();
}

}  // namespace

void RegisterScenes(engine::Runtime& runtime) {
    const int trips = LoadTripAssets(runtime.resources());
    if (trips == 0) engine::Log::Warning("No trips were found under " + runtime.resources().AssetsFolder().string() + "/trips");
    auto& scenes = runtime.scenes();
    scenes.AddToBuildList("First", BuildFirst);
    scenes.AddToBuildList("Menu", BuildMenuScene);
}

namespace {
const char* MenuName(MenuTypes type) {
    switch (type) {
        case MenuTypes::Main: return "Main";
        case MenuTypes::OptionsMenu: return "OptionsMenu";
        case MenuTypes::OptionsMenu2019: return "OptionsMenu2019";
        case MenuTypes::TripView: return "TripView";
        case MenuTypes::Favorites: return "Favorites";
        case MenuTypes::News: return "News";
        case MenuTypes::Month: return "Month";
        case MenuTypes::secondary: return "secondary";
    }
    return "?";
}
}  // namespace

void RegisterScriptFeatures(ScriptRunner& runner) {
    runner.AddDescriber([](const engine::Object& o, std::vector<std::string>& facts) {
        if (auto* text = o.Find<engine::Text>()) facts.push_back("text=\"" + text->text + "\"");
        if (auto* toggle = o.Find<engine::Toggle>()) facts.push_back(toggle->IsOn() ? "toggle on" : "toggle off");
        if (auto* button = o.Find<engine::Button>(); button && !button->interactable) facts.emplace_back("not interactable");
        if (auto* image = o.Find<engine::Image>(); image && !image->sprite.path.empty()) facts.push_back("sprite=" + image->sprite.path);
        if (auto* manager = o.Find<MenuManagment>()) facts.push_back(std::string("menu=") + MenuName(manager->currentMenu));
    });
    runner.AddTapper([](engine::Object& o, std::string& error) {
        if (auto* button = o.Find<engine::Button>()) {
            if (!button->interactable || !button->IsActiveAndEnabled()) error = "the button at \"" + o.name() + "\" is not interactable now";
            else button->Click();
            return true;
        }
        if (auto* toggle = o.Find<engine::Toggle>()) {
            if (!toggle->interactable || !toggle->IsActiveAndEnabled()) error = "the toggle at \"" + o.name() + "\" is not interactable now";
            else toggle->SetIsOn(!toggle->IsOn());
            return true;
        }
        return false;
    });
}
