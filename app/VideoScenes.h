#pragma once
// scenes.AddToBuildList("VideoScene", BuildVideoScene);
//
// The scenes that play videos outside the menu: "VideoScene", the full-screen player the
// router hands Android's videos to, and "UnderWater", a 3D scene that shows the downloaded
// "maldivas_love.mp4".
namespace engine {
class Scene;
}

void BuildVideoScene(engine::Scene& scene);
void BuildUnderWaterScene(engine::Scene& scene);
