#pragma once
// RegisterScenes(runtime);  runtime.GetScenes().LoadNow(0);
//
// The app's scenes, built in code, in build-list order: the first scene, "Menu", then the
// video scenes.
namespace engine {
class Runtime;
}

class ScriptRunner;

void RegisterScenes(engine::Runtime& runtime);
// What the automation script can see and tap in the app's scenes.
void RegisterScriptFeatures(ScriptRunner& runner);
