#include "app/Scenes.h"

#include "app/ScriptRunner.h"
#include "engine/Runtime.h"
#include "shell/SceneUtilities.h"

namespace {

void BuildFirst(engine::Scene& scene) {
    scene.CreateRoot("ObbExtractor")->Add<ObbExtractor>();
}

void BuildMenu(engine::Scene& scene) {
    engine::Object* managers = scene.CreateRoot("Managers");
    managers->Add<AnalyticsManager>();
    managers->Add<FacebookManager>();
    scene.CreateRoot("AnalyticsDevices")->Add<AnalyticsDevices>();
}

}  // namespace

void RegisterScenes(engine::Runtime& runtime) {
    auto& scenes = runtime.scenes();
    scenes.AddToBuildList("First", BuildFirst);
    scenes.AddToBuildList("Menu", BuildMenu);
}

void RegisterScriptFeatures(ScriptRunner& runner) {
    runner.AddDescriber([](const engine::Object& o, std::vector<std::string>& facts) {
        for (size_t i = 0; i < o.ComponentCount(); ++i)
            if (!o.ComponentAt(i)->IsEnabled()) facts.emplace_back("a component is disabled");
    });
}
