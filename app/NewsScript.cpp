// Script lines for the news panel: `scroll PATH Y` moves a scroll view to a normalised
// position (past 0 and 1 too, as a finger pulling the list beyond its ends), and `settle`
// runs frames until no web request is running and no worker job is pending. `dump` tells
// each picture's size.
#include <charconv>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "app/ScriptRunner.h"
#include "engine/Runtime.h"
#include "engine/Workers.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollView.h"
#include "net/WebRequest.h"

namespace {

// Moves the content so that the view reads `y`. Content that fits the view reads 1 at rest,
// 1 + offset past the top when pulled down and below 0 when pushed up (ScrollView.h); the
// view's own setter only moves content taller than the view.
void Scroll(engine::ScrollView& view, float y) {
    engine::UiRect* content = view.content.Get();
    engine::UiRect* port = view.Viewport();
    if (content == nullptr || port == nullptr) return;
    const engine::UiBox box = content->WorldRect(), frame = port->WorldRect();
    if (box.height - frame.height > 0.01f) {
        view.SetVerticalNormalizedPosition(y);
        return;
    }
    // The distance of the content's top below the view's top that reads y.
    const float wanted = y >= 1 ? (y - 1) * frame.height : y * frame.height;
    const float now = frame.YMax() - box.YMax();
    view.MoveContent({0, now - wanted});
}

}  // namespace

void RegisterNewsScriptFeatures(ScriptRunner& runner) {
    runner.AddCommand("scroll", [&runner](const std::string& arguments, std::ostream&) -> std::string {
        const size_t space = arguments.find_last_of(' ');
        if (space == std::string::npos) return "scroll needs an object path and a position, e.g. scroll PATH -0.01";
        const std::string path = arguments.substr(0, space), number = arguments.substr(space + 1);
        float y = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), y);
        if (ec != std::errc() || end != number.data() + number.size()) return "scroll needs a number, not \"" + number + "\"";
        engine::Object* target = runner.Find(path);
        if (target == nullptr) return "no object at \"" + path + "\"";
        auto* view = target->Find<engine::ScrollView>();
        if (view == nullptr) return "\"" + path + "\" holds no scroll view";
        Scroll(*view, y);
        engine::Runtime::Current().Frame();
        return {};
    });
    runner.AddCommand("settle", [](const std::string& arguments, std::ostream&) -> std::string {
        if (!arguments.empty()) return "settle takes no argument";
        auto& runtime = engine::Runtime::Current();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Idle for a few frames in a row: an answer's callback may start the next request.
        for (int quiet = 0; quiet < 5;) {
            if (std::chrono::steady_clock::now() > deadline) return "settle: the network or the workers were still busy after 15 s";
            runtime.Frame();
            const bool idle = net::Network::Get().RunningCount() == 0 && engine::Workers::Get().PendingCount() == 0;
            quiet = idle ? quiet + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return {};
    });
    runner.AddDescriber([](const engine::Object& o, std::vector<std::string>& facts) {
        if (auto* picture = o.Find<engine::RawImage>(); picture && picture->texture)
            facts.push_back("picture=" + std::to_string(picture->texture->width) + "x" + std::to_string(picture->texture->height));
    });
}
