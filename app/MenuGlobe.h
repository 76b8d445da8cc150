#pragma once
// AddGlobe(scene, globeArea);   // in the "Menu" scene's build, after the globe area's hint
//
// The main screen's globe: a textured sphere of the Earth seen by the scene's camera under a
// sun, drawn under the canvas in the globe area.
namespace engine {
class Object;
class Scene;
}  // namespace engine

void AddGlobe(engine::Scene& scene, engine::Object* globeArea);
