// The runtime's per-frame costs against the plain C++ they stand on:
//  - a frame with 10,000 components that each have an empty update, against a loop of
//    virtual calls over the same objects;
//  - a frame that resumes 10,000 routines waiting one frame, against resuming 10,000 bare
//    coroutines;
//  - scheduling and cancelling one-hour timers, with the heap they still hold once
//    cancelled (heldBytes, for 10,000 of them).
// Figures are per item (items_per_second); compare the pairs of one run.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <coroutine>
#include <filesystem>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"

#ifndef VELUNOR_BENCH_COUNT
#define VELUNOR_BENCH_COUNT 10000
#endif
namespace {

constexpr int kCount = VELUNOR_BENCH_COUNT;

class Empty : public engine::Component {
protected:
    void OnFrame() override {}
};

struct Bench {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("velunor-bench-" + std::to_string(getpid()));
    std::unique_ptr<engine::LogCapture> quiet = engine::Log::Capture();
    std::unique_ptr<engine::Runtime> runtime;
    Bench() {
        engine::RuntimeOptions o;
        o.dataFolder = folder;
        o.fixedStep = 1.0 / 60;
        runtime = std::make_unique<engine::Runtime>(o);
        runtime->GetScenes().AddToBuildList("Bench", [](engine::Scene&) {});
        runtime->GetScenes().LoadNow(0);
        runtime->Frame();
    }
    ~Bench() {
        runtime.reset();
        std::filesystem::remove_all(folder);
    }
};

void FrameWithEmptyUpdates(benchmark::State& state) {
    Bench b;
    engine::Object* root = b.runtime->GetScenes().Active()->CreateRoot("root");
    for (int i = 0; i < kCount; ++i) root->CreateChild("c")->Add<Empty>();
    b.runtime->Frame();
    for (auto _ : state) b.runtime->Frame();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(FrameWithEmptyUpdates);

// The same kind of objects, called through a virtual method of their own by a bare loop.
struct Callable : engine::Component {
    virtual void Call() = 0;
};
struct Callee : Callable {
    void Call() override {}
};

// Kept a real indirect call: the compiler sees the one override here and would inline it.
#if !defined(__clang__)  // figures are taken with g++; clang only has to compile this
__attribute__((optimize("no-devirtualize", "no-devirtualize-speculatively")))
#endif
void PlainVirtualCalls(benchmark::State& state) {
    Bench b;
    engine::Object* root = b.runtime->GetScenes().Active()->CreateRoot("root");
    std::vector<Callable*> list;
    for (int i = 0; i < kCount; ++i) list.push_back(root->CreateChild("c")->Add<Callee>());
    benchmark::DoNotOptimize(list.data());
    for (auto _ : state) {
        for (Callable* c : list) c->Call();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(PlainVirtualCalls);

class Host : public engine::Component {};

void FrameResumingRoutines(benchmark::State& state) {
    Bench b;
    auto* host = b.runtime->GetScenes().Active()->CreateRoot("host")->Add<Host>();
    auto loop = []() -> engine::Routine {
        for (;;) co_await engine::NextFrame();
    };
    for (int i = 0; i < kCount; ++i) host->StartRoutine(loop());
    b.runtime->Frame();
    for (auto _ : state) b.runtime->Frame();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(FrameResumingRoutines);

struct Bare {
    struct promise_type {
        Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> h;
};

void BareCoroutineResumes(benchmark::State& state) {
    auto loop = []() -> Bare {
        for (;;) co_await std::suspend_always{};
    };
    std::vector<std::coroutine_handle<>> handles;
    for (int i = 0; i < kCount; ++i) handles.push_back(loop().h);
    for (auto _ : state)
        for (auto h : handles) h.resume();
    for (auto h : handles) h.destroy();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BareCoroutineResumes);

size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void CancelledTimers(benchmark::State& state) {
    Bench b;
    engine::Scheduler& scheduler = b.runtime->GetScheduler();
    const engine::EntityId owner = b.runtime->GetScenes().Active()->CreateRoot("owner")->Id();
    std::vector<uint64_t> timers(kCount);
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        for (auto& t : timers) t = scheduler.After(3600e3, owner, [] {});
        for (uint64_t t : timers) scheduler.CancelTimer(t);
        held = HeapInUse() - std::min(before, HeapInUse());
    }
    state.counters["heldBytes"] = static_cast<double>(held);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(CancelledTimers);

}  // namespace
