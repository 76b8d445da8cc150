#pragma once
// RegisterARScenes(runtime.GetScenes());   // "AR" and the 3D scenes, after "Menu"
// AddARButton(globeArea);                 // the menu's way into "AR"
//
// The AR scene with its printed targets and their content, and the 3D scenes that media
// names and AR content open: "Bilbao" (look around, narrow pitch), "Patagonia3D" (look
// around), "Toscana3D" (the model viewer) and "Velas" (candles); the reef "UnderWater" is
// the media module's. Each 3D scene leaves for
// "AR" when it was entered from there, else for "Menu".
#include <string>

namespace engine {
class Object;
class Scene;
class SceneManager;
}  // namespace engine

void RegisterARScenes(engine::SceneManager& scenes);
void AddARButton(engine::Object* area);
// The camera tracker for the AR scene: a video file, a device, or empty for the first camera.
void UseCameraForAR(const std::string& source);

class ScriptRunner;
// The script's track, touch, drag and slider lines (app/ARScript.cpp).
void RegisterARScriptFeatures(ScriptRunner& runner);

void BuildARScene(engine::Scene& scene);
void BuildBilbaoScene(engine::Scene& scene);
void BuildPatagoniaScene(engine::Scene& scene);
void BuildToscanaScene(engine::Scene& scene);
void BuildVelasScene(engine::Scene& scene);
