// One drawn frame of the "Menu" scene at 1080 x 1920 in an offscreen frame (a hidden window;
// run under xvfb-run for Mesa's software GL), and the text of the welcome alert: shaped and
// drawn by the shell against HarfBuzz's shaping alone.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/DesktopBench
#include <benchmark/benchmark.h>
#include <hb.h>

#include <cstdio>
#include <memory>

#include "app/Scenes.h"
#include "desktop/DesktopShell.h"
#include "desktop/GlyphAtlas.h"
#include "desktop/TextLayout.h"
#include "desktop/UiDrawList.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/WorldRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace {

// The welcome alert as the menu manager writes it.
const char* kWelcome =
    "<b>Bem-vindo</b> ao <b>Velunor.</b><br> <br> A <b> CALVORA </b >, ag\xC3\xAAncia especializada em turismo de luxo "
    "com mais de 30 anos de expertise, lan\xC3\xA7" "a a nova <b> VELUNOR </b>.\xE2\x80\x8B";

struct MenuOnScreen {
    std::unique_ptr<engine::LogCapture> quiet = engine::Log::Capture();
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<desktop::DesktopShell> shell;
    MenuOnScreen() {
        engine::RuntimeOptions options;
        options.fixedStep = 1.0 / 60;
        options.dataFolder = std::filesystem::temp_directory_path() / "velunor-desktop-bench";
        std::filesystem::remove_all(options.dataFolder);
        runtime = std::make_unique<engine::Runtime>(options);
        std::string error;
        shell = desktop::DesktopShell::Open(*runtime, {.visible = false, .vsync = false}, error);
        if (!shell) { std::fprintf(stderr, "DesktopBench: %s\n", error.c_str()); return; }
        RegisterScenes(*runtime);
        runtime->GetScenes().LoadNow(0);
        runtime->RunFor(2.5);   // the start-up is over: nothing moves
        // Software GL draws behind the calls; what is still queued is finished here, not in
        // the first measured iteration.
        int w = 0, h = 0;
        shell->Capture(w, h);
    }
};

// Argument 0: as shown; 1: without the globe's sphere (the sky alone in the 3D pass).
void BM_MenuFrame(benchmark::State& state) {
    MenuOnScreen menu;
    if (!menu.shell) { state.SkipWithError("no window"); return; }
    if (state.range(0) == 1) menu.runtime->GetScenes().Active()->FindPath("Earth")->Find<engine::WorldRenderer>()->SetEnabled(false);
    desktop::Renderer& renderer = menu.shell->GetRenderer();
    renderer.finishEachPass = true;
    double world = 0, ui = 0;
    int calls = 0, uploads = 0;
    for (auto _ : state) {
        renderer.Render(*menu.runtime);
        world += renderer.Stats().worldMs;
        ui += renderer.Stats().uiMs;
        calls = renderer.Stats().drawCalls;
        uploads += renderer.Stats().textureUploads;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["3D_ms"] = world / n;
    state.counters["2D_ms"] = ui / n;
    state.counters["draw_calls"] = calls;
    state.counters["uploads_per_frame"] = uploads / n;
    state.counters["ui_quads"] = static_cast<double>(renderer.Stats().uiQuads);
}
BENCHMARK(BM_MenuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The whole runtime frame with the shell drawing in step 10, until the GPU is done with it.
void BM_MenuRuntimeFrame(benchmark::State& state) {
    MenuOnScreen menu;
    if (!menu.shell) { state.SkipWithError("no window"); return; }
    menu.shell->GetRenderer().finishEachPass = true;
    for (auto _ : state) menu.runtime->Frame();
}
BENCHMARK(BM_MenuRuntimeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReadPixels(benchmark::State& state) {
    MenuOnScreen menu;
    if (!menu.shell) { state.SkipWithError("no window"); return; }
    int w = 0, h = 0;
    for (auto _ : state) benchmark::DoNotOptimize(menu.shell->Capture(w, h));
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMillisecond);

struct Fonts {
    std::string error;
    std::unique_ptr<desktop::FontSet> set = desktop::FontSet::Open(error);
};

// HarfBuzz alone: the welcome text's runs shaped, nothing else.
void BM_WelcomeShapeOnly(benchmark::State& state) {
    Fonts fonts;
    const auto runs = engine::ParseRichText(kWelcome, 34);
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        unsigned glyphs = 0;
        for (const auto& run : runs) {
            if (run.text == "\n") continue;
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf8(buffer, run.text.data(), static_cast<int>(run.text.size()), 0, static_cast<int>(run.text.size()));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(fonts.set->Shaper(desktop::StyleOf(run.bold, run.italic)), buffer, nullptr, 0);
            glyphs += hb_buffer_get_length(buffer);
        }
        benchmark::DoNotOptimize(glyphs);
    }
    hb_buffer_destroy(buffer);
}
BENCHMARK(BM_WelcomeShapeOnly)->Unit(benchmark::kMicrosecond);

// The shell's layout of the same text, wrapped to the alert's width: shaping, line breaking.
void BM_WelcomeLayout(benchmark::State& state) {
    Fonts fonts;
    const auto runs = engine::ParseRichText(kWelcome, 34);
    for (auto _ : state) {
        desktop::TextLayout layout(*fonts.set);   // a fresh one: nothing comes from its cache
        benchmark::DoNotOptimize(layout.Lay(runs, 850));
    }
}
BENCHMARK(BM_WelcomeLayout)->Unit(benchmark::kMicrosecond);

// Everything the shell does for that text in a frame once it has been seen: the rich-text
// tags, the cached layout and a quad per glyph into the draw list (glyphs already in the atlas).
void BM_WelcomeDrawList(benchmark::State& state) {
    Fonts fonts;
    desktop::TextLayout layout(*fonts.set);
    desktop::GlyphAtlas atlas(*fonts.set);
    auto quiet = engine::Log::Capture();
    engine::RuntimeOptions options;
    options.fixedStep = 1.0 / 60;
    options.dataFolder = std::filesystem::temp_directory_path() / "velunor-desktop-bench-text";
    engine::Runtime runtime(options);
    runtime.GetScenes().AddToBuildList("Text", [](engine::Scene& scene) {
        engine::Object* canvas = scene.CreateRoot("Canvas");
        canvas->Add<engine::Canvas>();
        canvas->Add<engine::UiRect>();
        engine::Object* o = canvas->CreateChild("Welcome");
        o->Add<engine::UiRect>()->sizeDelta = {850, 200};
        auto* text = o->Add<engine::Text>();
        text->text = kWelcome;
        text->fontSize = 34;
    });
    runtime.GetScenes().LoadNow(0);
    runtime.Frame();
    desktop::UiDrawList list;
    for (auto _ : state) {
        list.Build(runtime.GetScenes(), runtime.GetResources(), {&layout, &atlas});
        benchmark::DoNotOptimize(list.QuadCount());
    }
    state.counters["glyph_quads"] = static_cast<double>(list.QuadCount());
}
BENCHMARK(BM_WelcomeDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
