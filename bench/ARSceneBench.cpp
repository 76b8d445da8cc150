// A frame of the AR scene with placed objects following their moving targets, against the
// runtime's empty update. Per object (items_per_second, item = one placed object and its
// target): the kit placing the target, the controller's spring and turn steps, and the
// object's countdown check; compare with FrameWithEmptyUpdates, whose item is one component
// with an empty update.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "ar/ARContent.h"
#include "ar/ImageTarget.h"
#include "ar/ImageTracking.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace {

// Both benchmarks build their scene through this fixture, which loads it and runs one frame before
// any timing starts. Each timed iteration then runs one runtime frame; in the AR case the scripted
// tracker is first given a new pose for every target, so the objects have something to follow.
struct Bench {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("velunor-arscene-" + std::to_string(getpid()));
    std::unique_ptr<engine::LogCapture> quiet = engine::Log::Capture();
    std::unique_ptr<engine::Runtime> runtime;
    explicit Bench(const std::function<void(engine::Scene&)>& build) {
        engine::RuntimeOptions o;
        o.dataFolder = folder;
        o.fixedStep = 1.0 / 60;
        runtime = std::make_unique<engine::Runtime>(o);
        runtime->GetScenes().AddToBuildList("Bench", build);
        runtime->GetScenes().LoadNow(0);
        runtime->Frame();
    }
    ~Bench() {
        // Members are destroyed only after this body, so without the reset the runtime would still
        // be alive while its data folder is deleted.
        runtime.reset();
        std::filesystem::remove_all(folder);
    }
};

class Empty : public engine::Component {
protected:
    void OnFrame() override {}
};

void ARFrameWithPlacedObjects(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Bench b([count](engine::Scene& s) {
        s.CreateRoot("ImageTracking")->Add<ImageTracking>();
        for (int i = 0; i < count; ++i) {
            engine::Object* t = s.CreateRoot("T" + std::to_string(i));
            t->Add<ImageTarget>()->targetName = "T" + std::to_string(i);
            t->Add<AR_ObjectController>()->objectTemplate = [](engine::Object& o) { o.Add<AR_Object>(); };
        }
    });
    // The tracker is reached through the static instance, so the scene must already be loaded by
    // Bench.
    ScriptedTracker* tracker = ImageTracking::instance->Scripted();
    std::vector<std::string> names;
    // Built once, outside the timed loop; they must match the targetName values set above.
    for (int i = 0; i < count; ++i) names.push_back("T" + std::to_string(i));
    auto sight = [&](int frame) {
        for (int i = 0; i < count; ++i) {
            // The index shifts the phase, so targets move out of step: frame 1 with i = 2 gives a
            // = 2.05, x about 0.089, z = 0.6 and a turn of 41 degrees.
            const float a = 0.05f * frame + i;
            tracker->Found(names[static_cast<size_t>(i)], {{std::sin(a) * 0.1f, 0, 0.5f + 0.05f * i}, engine::Quat::AngleAxis(a * 20, {0, 1, 0})});
        }
    };
    // The first sighting gets its own untimed frame, keeping one-time work out of the measurement.
    sight(0);
    b.runtime->Frame();
    int frame = 1;
    for (auto _ : state) {
        sight(frame++);
        b.runtime->Frame();
    }
    // With no objects the item is the frame itself, so Arg(0) still reports a rate.
    state.SetItemsProcessed(state.iterations() * std::max(count, 1));
    state.counters["placed"] = static_cast<double>(b.runtime->GetScenes().FindAll<AR_Object>().size());
}
BENCHMARK(ARFrameWithPlacedObjects)->Arg(0)->Arg(10)->Arg(100);

void FrameWithEmptyUpdates(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Bench b([count](engine::Scene& s) {
        engine::Object* root = s.CreateRoot("root");
        for (int i = 0; i < count; ++i) root->CreateChild("c")->Add<Empty>();
    });
    for (auto _ : state) b.runtime->Frame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FrameWithEmptyUpdates)->Arg(10)->Arg(100);

}  // namespace
