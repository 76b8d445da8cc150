// Opening the trip view on a trip with 8 pictures: the slides made from the template, their
// pictures set, the layout rebuilt and the first frame after it, with the allocations that
// takes; and, for reference, the menu's idle frame and the same runtime's empty frame.
// Closing the view must free every slide: the live objects and components before opening,
// while open and after closing are reported.
//   build/bench/TripBench
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "app/MenuScene.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "motion/SlideShow.h"
#include "shell/MenuManagment.h"
#include "trips/Trip.h"
#include "trips/TripMenu.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every allocation of the program; the blocks come from malloc and go back to free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct App : bench::MenuApp {
    explicit App(bool menu) : MenuApp(menu, "velunor-trip-bench") {}
};

std::shared_ptr<Trip> EightPictures(engine::Runtime& runtime) {
    static const char* const kPictures[] = {"amalfi-costa", "bora-bora-lagoa", "dubai-dunas", "fiordes-noruega",
                                            "islandia-aurora", "maldivas-bangalo", "patagonia-torres", "quioto-outono"};
    auto trip = std::make_shared<Trip>();
    trip->assetName = trip->Destination = "Oito";
    trip->Description = "Oito fotos, uma por dia de viagem.";
    trip->linkInfo = "https://calvora.example/viagens/oito";
    for (const char* name : kPictures) trip->images.push_back({std::string("trips/pictures/") + name + ".jpg"});
    runtime.GetResources().RegisterAsset(trip->assetName, trip);
    return trip;
}

void OpenTripViewWithEightPictures(benchmark::State& state) {
    App app(true);
    engine::Runtime& rt = *app.runtime;
    MenuManagment* manager = MenuManagment::instance.Get();
    TripMenu* view = manager->tripMenu.Get();
    const auto trip = EightPictures(rt);
    auto close = [&] {
        rt.GetTweens().StopAll(view->GetObject());
        view->GetObject().Deactivate();  // as the end of the slide-out does
        rt.Frame();                      // destroyed at its end
    };
    const size_t before = engine::EntityRegistry::LiveCount();
    size_t open = 0;
    long allocations = 0;
    for (auto _ : state) {
        const long at = g_allocations.load(std::memory_order_relaxed);
        manager->OpenTripMenu(trip, true);
        rt.Frame();
        allocations += g_allocations.load(std::memory_order_relaxed) - at;
        state.PauseTiming();
        if (view->slideShow->slides.size() != 8) state.SkipWithError("the view did not make 8 slides");
        open = engine::EntityRegistry::LiveCount();
        close();
        state.ResumeTiming();
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["objects_before"] = static_cast<double>(before);
    state.counters["objects_open"] = static_cast<double>(open);
    state.counters["objects_after"] = static_cast<double>(engine::EntityRegistry::LiveCount());
}
BENCHMARK(OpenTripViewWithEightPictures)->Unit(benchmark::kMicrosecond);

// Argument 1: the menu scene's own frame with the globe turning and nothing opening, what
// the first frame after opening costs on top of; 0: the runtime's empty frame.
void IdleFrame(benchmark::State& state) {
    App app(state.range(0) == 1);
    long allocations = 0;
    for (auto _ : state) {
        const long at = g_allocations.load(std::memory_order_relaxed);
        app.runtime->Frame();
        allocations += g_allocations.load(std::memory_order_relaxed) - at;
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(IdleFrame)->ArgName("menu")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
