/*
 * Adds a command that holds a script until an object is shown, hidden or gone, and a describer
 * that reports video and texture state in a dump. The wait runs the frames itself and looks the
 * path up again through the runner after each one. Its limit is measured on the real clock, not
 * the frame clock.
 */
#include "app/ScriptMedia.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "app/ScriptRunner.h"
#include "engine/Runtime.h"
#include "engine/ui/RawImage.h"
#include "engine/video/DecodingVideoPlayer.h"

namespace {

std::string Await(ScriptRunner& runner, const std::string& arguments) {
    std::istringstream words(arguments);
    std::string path, state;
    double seconds = 30;
    words >> path >> state;
    // With nothing after the state, the default limit stays. Paths cannot hold spaces here: "My
    // Form shown" reads as path "My" and state "Form", and is refused.
    if (!(words >> std::ws).eof() && !(words >> seconds)) return "await needs PATH shown|hidden|gone [SECONDS]";
    if (path.empty() || (state != "shown" && state != "hidden" && state != "gone") || seconds <= 0)
        return "await needs PATH shown|hidden|gone [SECONDS], not \"" + arguments + "\"";
    // A missing object counts as gone but not as hidden, so waiting for "hidden" on a mistyped
    // path runs into the time limit.
    auto reached = [&] {
        const engine::Object* o = runner.Find(path);
        if (state == "gone") return o == nullptr;
        return o != nullptr && o->IsActiveInTree() == (state == "shown");
    };
    auto& rt = engine::Runtime::Current();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!reached()) {
        // Checked after the condition, so a state reached by the last frame still counts even if
        // the limit has passed.
        if (std::chrono::steady_clock::now() > deadline) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", seconds);
            return "\"" + path + "\" was not " + state + " within " + limit + " s";
        }
        rt.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
}

}  // namespace

void RegisterMediaScriptFeatures(ScriptRunner& runner) {
    // The command keeps a reference to the runner that stores it, so that runner must stay where
    // it is.
    runner.AddCommand("await", [&runner](const std::string& arguments, std::ostream&) { return Await(runner, arguments); });
    runner.AddDescriber([](const engine::Object& o, std::vector<std::string>& facts) {
        if (auto* player = o.Find<engine::DecodingVideoPlayer>()) {
            char text[96];
            std::snprintf(text, sizeof text, "video %s %.2f s, %lld frames",
                          player->IsPlaying() ? "playing" : player->IsPrepared() ? "prepared" : "stopped", player->Time(),
                          static_cast<long long>(player->FramesShown()));
            facts.emplace_back(text);
        }
        if (auto* surface = o.Find<engine::RawImage>(); surface && surface->texture && surface->texture->width > 0)
            facts.push_back("texture " + std::to_string(surface->texture->width) + "x" +
                            std::to_string(surface->texture->height));
    });
}
