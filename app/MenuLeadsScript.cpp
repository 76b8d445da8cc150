// What the automation script sees of the registration, favourites and contact parts, and
// its wait for the network.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <ostream>
#include <string>
#include <thread>

#include "app/MenuLeads.h"
#include "app/ScriptRunner.h"
#include "engine/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "leads/FavoriteManager.h"
#include "leads/MenuSubscribe.h"
#include "net/LeadRecords.h"
#include "net/WebRequest.h"

namespace {

// Runs frames on the real clock until no web request has been in flight for a few frames
// in a row (a finished request's callback may start the next one).
std::string AwaitNetwork(const std::string& arguments) {
    double limit = 10;
    if (!arguments.empty()) {
        try {
            size_t used = 0;
            limit = std::stod(arguments, &used);
            if (used != arguments.size() || limit <= 0) throw std::invalid_argument(arguments);
        } catch (const std::exception&) {
            return "await-network takes a number of seconds, not \"" + arguments + "\"";
        }
    }
    auto& rt = engine::Runtime::Current();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    int quiet = 0;
    while (quiet < 3) {
        if (std::chrono::steady_clock::now() > deadline)
            return "web requests were still running after " + (arguments.empty() ? std::string("10") : arguments) + " s";
        rt.Frame();
        quiet = net::Network::Get().RunningCount() == 0 ? quiet + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

std::string Hex(const engine::Color& c) {
    auto byte = [](float v) { return static_cast<unsigned>(v * 255.0f + 0.5f); };
    char out[10];
    std::snprintf(out, sizeof out, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return out;
}

}  // namespace

void RegisterLeadsScriptFeatures(ScriptRunner& runner) {
    runner.AddCommand("await-network", [](const std::string& arguments, std::ostream&) { return AwaitNetwork(arguments); });
    runner.AddDescriber([](const engine::Object& o, std::vector<std::string>& facts) {
        if (const auto* field = o.Find<engine::InputField>()) facts.push_back("input=\"" + field->GetText() + "\"");
        if (const auto* favorites = o.Find<FavoriteManager>())
            facts.push_back("favorites=" + net::JoinTripIds(favorites->FavoritesIDs));
        // The registration inputs' backgrounds say whether they show the error colour.
        const auto* image = o.Find<engine::Image>();
        if (image == nullptr) return;
        for (const MenuSubscribe* subscribe : engine::Runtime::Current().GetScenes().FindAll<MenuSubscribe>()) {
            for (const auto& background : subscribe->bgInputs) {
                if (background.Get() != image) continue;
                const bool error = image->color == subscribe->colorsBGInput[1] && !(image->color == subscribe->colorsBGInput[0]);
                facts.push_back((error ? "error colour " : "colour ") + Hex(image->color));
            }
        }
    });
}
