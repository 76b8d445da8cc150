#pragma once
namespace engine {
class Scene;
}

// Builds the "Menu" scene.
void BuildMenuScene(engine::Scene& scene);
