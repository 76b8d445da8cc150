// One headless frame of the "Menu" scene while a panel slides and the options menu moves,
// and the same runtime's empty frame, so the cost per active component can be read off:
// (MenuFrame - EmptyFrame) / active_components.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "app/MenuScene.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "shell/MenuManagment.h"
#include "trips/Trip.h"

namespace {

struct App {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("velunor-menu-bench-" + std::to_string(getpid()));
    std::unique_ptr<engine::LogCapture> quiet = engine::Log::Capture();
    std::unique_ptr<engine::Runtime> runtime;
    explicit App(bool menu) {
        engine::RuntimeOptions o;
        o.dataFolder = folder;
        o.fixedStep = 1.0 / 60;
        runtime = std::make_unique<engine::Runtime>(o);
        LoadTripAssets(runtime->GetResources());
        runtime->GetScenes().AddToBuildList("Menu", menu ? BuildMenuScene : [](engine::Scene&) {});
        runtime->GetScenes().LoadNow(0);
        runtime->RunFor(2.0);
    }
    ~App() {
        runtime.reset();
        std::filesystem::remove_all(folder);
    }
};

void MenuFrameWhilePanelsMove(benchmark::State& state) {
    App app(true);
    MenuManagment* manager = MenuManagment::instance.Get();
    // Slides that never end within the run: the favourites panel and the options menu.
    for (MenuBase* panel : {manager->favoitesMenu.Get(), manager->menus[1].Get()}) {
        auto* slide = panel->GetObject().Find<Slide>();
        slide->SlideInDuration = 1e6f;
        panel->ToggleMenu(false);
    }
    app.runtime->Frame();
    for (auto _ : state) app.runtime->Frame();
    state.counters["active_components"] = static_cast<double>(app.runtime->ActiveComponentCount());
    state.counters["tweens"] = static_cast<double>(app.runtime->GetTweens().ActiveCount());
}
BENCHMARK(MenuFrameWhilePanelsMove);

void EmptyFrame(benchmark::State& state) {
    App app(false);
    for (auto _ : state) app.runtime->Frame();
    state.counters["active_components"] = static_cast<double>(app.runtime->ActiveComponentCount());
}
BENCHMARK(EmptyFrame);

}  // namespace
