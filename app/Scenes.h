#pragma once
// RegisterScenes(runtime);  runtime.scenes().LoadNow(0);
//
// The app's scenes, built in code, in build-list order: the first scene, then "Menu".
namespace engine {
class Runtime;
}

void RegisterScenes(engine::Runtime& runtime);
