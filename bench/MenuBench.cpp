// One headless frame of the "Menu" scene while a panel slides and the options menu moves,
// and the same runtime's empty frame, so the cost per active component can be read off:
// (MenuFrame - EmptyFrame) / active_components.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "app/MenuScene.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "shell/MenuManagment.h"
#include "trips/Trip.h"

namespace {

struct App : bench::MenuApp {
    explicit App(bool menu) : MenuApp(menu, "velunor-menu-bench") {}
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
