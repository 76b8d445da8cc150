// The script lines of the AR and 3D scenes:
//   track TARGET found X Y Z YAW   the camera sees the picture at (X, Y, Z) metres, facing
//                                  it, turned YAW degrees about the vertical; runs a frame
//   track TARGET lost              the picture leaves the view; runs a frame
//   touch X Y [N]                  a finger on screen pixel (X, Y), held N frames (default 1)
//   slider PATH VALUE              touches the slider at PATH where it means VALUE (0 to 1),
//                                  through hit testing like tap
#include <charconv>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ARScenes.h"
#include "app/ScriptRunner.h"
#include "ar/ImageTracking.h"
#include "engine/Runtime.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiHitTest.h"
#include "engine/ui/UiRect.h"

namespace {

// Splits on whitespace, so repeated blanks make no empty words and blank text gives an empty list.
// There is no quoting: a name with a space in it arrives as two words.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// True only when the number takes up the whole text: "12" passes, while "12px", "+3" and "" fail.
// With an int, "2.5" fails too. After a failure out may already have changed, as "12px" leaves 12
// in it.
template <class T>
bool Number(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Returns an empty string on success and the reason otherwise. A line that is refused returns
// before the tracker is told anything and runs no frame.
std::string Track(const std::string& arguments) {
    const auto w = Words(arguments);
    ImageTracking* kit = ImageTracking::instance.Get();
    if (kit == nullptr) return "track needs the AR scene to be loaded";
    ScriptedTracker* tracker = kit->Scripted();
    if (tracker == nullptr) return "track needs the scripted tracker, but the AR scene tracks with the camera";
    if (w.size() == 2 && w[1] == "lost") {
        tracker->Lost(w[0]);
    } else if (w.size() == 6 && w[1] == "found") {
        float v[4];
        for (int i = 0; i < 4; ++i)
            if (!Number(w[static_cast<size_t>(i) + 2], v[i])) return "track found needs numbers X Y Z YAW, not \"" + w[i + 2] + "\"";
        // The picture lies in its target's x-z plane, so it is first stood up by a quarter turn
        // about x. The yaw is the left factor and so turns the upright picture about the vertical;
        // a YAW of 0 leaves just the quarter turn.
        const engine::Quat facing = engine::Quat::AngleAxis(-90, {1, 0, 0});
        tracker->Found(w[0], {{v[0], v[1], v[2]}, engine::Quat::AngleAxis(v[3], {0, 1, 0}) * facing});
    } else {
        return "track needs TARGET found X Y Z YAW, or TARGET lost";
    }
    engine::Runtime::Current().Frame();
    return {};
}

// Gives each phase a frame of its own, so that a press and its release are not seen in the same
// frame. The constant id makes successive phases belong to one finger.
void Finger(engine::TouchPhase phase, engine::Vec2 at, engine::Vec2 delta = {}) {
    auto& rt = engine::Runtime::Current();
    rt.GetInput().Queue({.id = 0, .position = at, .delta = delta, .phase = phase});
    rt.Frame();
}

std::string Touch(const std::string& arguments) {
    const auto w = Words(arguments);
    engine::Vec2 at;
    int frames = 1;
    if (w.size() < 2 || w.size() > 3 || !Number(w[0], at.x) || !Number(w[1], at.y) ||
        (w.size() == 3 && (!Number(w[2], frames) || frames < 1)))
        return "touch needs X Y and a number of frames of 1 or more";
    // Began is the first of the N held frames and Ended comes in one more: N = 3 runs Began, two
    // Stationary and Ended, four frames in all.
    Finger(engine::TouchPhase::Began, at);
    for (int i = 1; i < frames; ++i) Finger(engine::TouchPhase::Stationary, at);
    Finger(engine::TouchPhase::Ended, at);
    return {};
}

std::string SetSlider(ScriptRunner& runner, const std::string& arguments) {
    const auto w = Words(arguments);
    float value = 0;
    if (w.size() != 2 || !Number(w[1], value) || value < 0 || value > 1) return "slider needs PATH and a VALUE from 0 to 1";
    engine::Object* target = runner.Find(w[0]);
    if (target == nullptr) return "no object at \"" + w[0] + "\"";
    engine::Slider* slider = target->Find<engine::Slider>();
    const engine::UiRect* rect = engine::RectOf(*target);
    if (slider == nullptr || rect == nullptr) return "\"" + w[0] + "\" holds no slider";
    const engine::UiBox box = rect->WorldRect();
    // A box at x = 100 that is 400 wide is touched at x = 200 for a VALUE of 0.25, halfway up.
    const engine::Vec2 at{box.x + value * box.width, box.y + box.height / 2};
    auto& rt = engine::Runtime::Current();
    const engine::UiHit hit = engine::UiHitTest::Probe(rt.GetScenes(), at);
    // A slider under another control is not moved; the message names what caught the touch
    // instead.
    if (hit.control != slider) {
        return "the touch at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ") for \"" + w[0] + "\" " +
               (hit.object == nullptr ? std::string("reached nothing that takes touches")
                                      : "was caught by \"" + ScriptRunner::PathOf(*hit.object) + "\"");
    }
    Finger(engine::TouchPhase::Began, at);
    Finger(engine::TouchPhase::Ended, at);
    return {};
}

}  // namespace

void RegisterARScriptFeatures(ScriptRunner& runner) {
    runner.AddCommand("track", [](const std::string& a, std::ostream&) { return Track(a); });
    runner.AddCommand("touch", [](const std::string& a, std::ostream&) { return Touch(a); });
    // SetSlider finds its object through the runner, held here by reference, so the runner must
    // stay in place while the command can run.
    runner.AddCommand("slider", [&runner](const std::string& a, std::ostream&) { return SetSlider(runner, a); });
    runner.AddDescriber([](const engine::Object& o, std::vector<std::string>& facts) {
        if (auto* slider = o.Find<engine::Slider>()) facts.push_back("value=" + std::to_string(slider->Value()));
    });
}
