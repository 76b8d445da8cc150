/*
 * Loads the trip assets, logs a warning when there are none, and then hands the scene builders to
 * the runtime's build list under their names.
 */
#include "app/Scenes.h"

#include "app/ARScenes.h"
#include "app/MenuScene.h"
#include "app/VideoScenes.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "shell/SceneUtilities.h"
#include "trips/Trip.h"

namespace {

void BuildFirst(engine::Scene& scene) {
    scene.CreateRoot("ObbExtractor")->Add<ObbExtractor>();
}

}  // namespace

void RegisterScenes(engine::Runtime& runtime) {
    const int trips = LoadTripAssets(runtime.GetResources());
    if (trips == 0) engine::Log::Warning("No trips were found under " + runtime.GetResources().AssetsFolder().string() + "/trips");
    auto& scenes = runtime.GetScenes();
    // The order of these calls is the order of the list, so "First" must stay on top to be scene
    // 0.
    scenes.AddToBuildList("First", BuildFirst);
    scenes.AddToBuildList("Menu", BuildMenuScene);
    scenes.AddToBuildList("VideoScene", BuildVideoScene);
    scenes.AddToBuildList("UnderWater", BuildUnderWaterScene);
    RegisterARScenes(scenes);
}
