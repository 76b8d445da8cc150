/*
 * Reads a script line by line, turns the lines into frames, touches and printed state, and stops
 * at the first error. Errors travel as strings, empty meaning success, from the touch helpers
 * through RunLine to Run, which adds the script name and line number. Find resolves paths to
 * objects. A touch aimed at an object first goes through Reach, which runs frames until the object
 * can be touched, and is then queued one phase per frame. A frame may destroy objects, so those
 * needed afterwards are held in handles.
 */
#include "app/ScriptRunner.h"

#include <charconv>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>

#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiControl.h"
#include "engine/ui/UiHitTest.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiRect.h"
#include "engine/UsageEvents.h"

namespace {

// Also strips the "\r" that getline leaves at the end of a line in a script with Windows line
// ends. Text made only of blanks becomes empty.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Succeeds only when the whole text is the number: "2.5" read as an int stops at the dot and
// fails, as do "3s" and an empty string.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

ScriptRunner::ScriptRunner(engine::Runtime& runtime, std::ostream& out) : runtime_(runtime), out_(out) {}

void ScriptRunner::AddCommand(std::string name, Command command) {
    commands_.emplace_back(std::move(name), std::move(command));
}

int ScriptRunner::Run(std::istream& script, const std::string& scriptName) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Counts blank and comment lines too, so the number in the message matches the one an
        // editor shows.
        ++number;
        const std::string error = RunLine(line);
        if (!error.empty()) {
            out_ << scriptName << ":" << number << ": " << error << "\n";
            return 1;
        }
    }
    return 0;
}

engine::Object* ScriptRunner::Find(const std::string& path) const {
    auto& scenes = runtime_.GetScenes();
    // Loaded scenes are searched before the kept objects, and the first match wins when two scenes
    // hold the same path.
    std::vector<const engine::Scene*> all;
    for (const auto& s : scenes.Loaded()) all.push_back(s.get());
    all.push_back(&scenes.Kept());
    const size_t slash = path.find('/');
    // With "Menu/Canvas/Header" the scene named "Menu" is asked for "Canvas/Header"; if that finds
    // nothing, the whole path is tried from a root called "Menu". Without a slash, only the second
    // look is made.
    const std::string first = path.substr(0, slash);
    for (const engine::Scene* scene : all) {
        // "Menu/Canvas/..." names the scene first; "Canvas/..." starts at a root.
        if (scene->GetName() == first && slash != std::string::npos)
            if (engine::Object* o = scene->FindPath(path.substr(slash + 1))) return o;
        if (engine::Object* o = scene->FindPath(path)) return o;
    }
    return nullptr;
}

std::string ScriptRunner::RunLine(const std::string& raw) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') return {};
    const size_t space = line.find_first_of(" \t");
    const std::string command = line.substr(0, space);
    // Spaces inside the argument survive, which lets "tap" and "dump" take object names that
    // contain them.
    const std::string argument = space == std::string::npos ? std::string() : Trim(line.substr(space + 1));

    if (command == "wait") {
        double seconds = 0;
        if (!ParseNumber(argument, seconds) || seconds < 0) return "wait needs a number of seconds, not \"" + argument + "\"";
        if (seconds > 0) runtime_.RunFor(seconds);
        return {};
    }
    if (command == "frames") {
        int count = 0;
        if (!ParseNumber(argument, count) || count < 0) return "frames needs a whole number, not \"" + argument + "\"";
        runtime_.RunFrames(count);
        return {};
    }
    if (command == "back") {
        if (!argument.empty()) return "back takes no argument";
        runtime_.GetInput().QueueBack();
        runtime_.Frame();
        return {};
    }
    if (command == "tap") {
        if (argument.empty()) return "tap needs an object path";
        engine::Object* target = Find(argument);
        if (target == nullptr) return "no object at \"" + argument + "\"";
        return Tap(*target, argument);
    }
    if (command == "swipe" || command == "drag") {
        // swipe PATH DX, drag PATH|X Y DX DY FRAMES; the path is everything before the numbers.
        std::istringstream words(argument);
        std::vector<std::string> parts;
        for (std::string w; words >> w;) parts.push_back(w);
        const size_t numbers = command == "swipe" ? 1 : 3;
        const char* usage = command == "swipe" ? "swipe needs an object path and a horizontal distance in pixels"
                                               : "drag needs an object path or a point X Y, distances DX DY in pixels and a number of frames";
        if (parts.size() < numbers + 1) return usage;
        std::string path = parts[0];
        // "swipe My Panel -200" gives three parts with one number at the end, so the path becomes
        // "My Panel" and first is 2. The words are rejoined with single spaces, so a name with two
        // spaces in a row cannot be given here.
        for (size_t i = 1; i + numbers < parts.size(); ++i) path += " " + parts[i];
        const size_t first = parts.size() - numbers;
        engine::Vec2 by;
        int frames = kSwipeFrames;
        if (!ParseNumber(parts[first], by.x)) return usage;
        // Fewer than one frame is refused because Move divides the distance by this count.
        if (command == "drag" && (!ParseNumber(parts[first + 1], by.y) || !ParseNumber(parts[first + 2], frames) || frames < 1))
            return usage;
        // A point where the screen itself takes the drag (a 3D scene's look-around).
        if (engine::Vec2 point; command == "drag" && first == 2 && ParseNumber(parts[0], point.x) && ParseNumber(parts[1], point.y))
            return Move(point, by, frames);
        engine::Object* target = Find(path);
        if (target == nullptr) return "no object at \"" + path + "\"";
        return Move(*target, path, by, frames);
    }
    if (command == "type") return Type(argument);
    if (command == "dump") {
        if (argument.empty()) {
            for (const auto& scene : runtime_.GetScenes().Loaded()) {
                out_ << "scene " << scene->GetName() << "\n";
                for (size_t i = 0; i < scene->RootCount(); ++i) Dump(*scene->Root(i), 1);
            }
            const engine::Scene& kept = runtime_.GetScenes().Kept();
            if (kept.RootCount() > 0) {
                out_ << "kept across loads\n";
                for (size_t i = 0; i < kept.RootCount(); ++i) Dump(*kept.Root(i), 1);
            }
            return {};
        }
        engine::Object* target = Find(argument);
        if (target == nullptr) return "no object at \"" + argument + "\"";
        Dump(*target, 0);
        return {};
    }
    if (command == "settings") {
        for (const auto& e : engine::Settings::Current().Entries())
            out_ << e.key << " (" << e.type << ") = " << e.value << "\n";
        return {};
    }
    if (command == "events") {
        for (const auto& e : engine::UsageEvents::Current().Recorded()) out_ << e.time << " " << e.name << "\n";
        return {};
    }
    // Reached only after the built-in commands, so a registered command cannot replace one of
    // them. If two are registered under the same name, the first one added runs.
    for (auto& [name, handler] : commands_)
        if (name == command) return handler(argument, out_);
    return "unknown command \"" + command + "\"";
}

// Climbs from the object to its root, putting each parent's name in front and the scene's name
// last of all, which gives "Menu/Canvas/Header/MenuButton": a form that Find accepts.
std::string ScriptRunner::PathOf(const engine::Object& object) {
    std::string path = object.GetName();
    for (const engine::Object* o = object.GetParent(); o != nullptr; o = o->GetParent()) path = o->GetName() + "/" + path;
    if (const engine::Scene* scene = object.GetScene()) path = scene->GetName() + "/" + path;
    return path;
}

// Runs frames until a probe at the element's centre hits its own control at a spot unchanged since
// the frame before, or until the patience is used up. On failure the text names the cause it can
// see.
std::string ScriptRunner::Reach(engine::Object& target, const std::string& path, engine::Vec2& at) {
    const engine::Handle<engine::Object> object = &target;
    const engine::Handle<engine::UiControl> control = target.Find<engine::UiControl>();
    if (!control || engine::RectOf(target) == nullptr) return "\"" + path + "\" holds no button or toggle";
    // Without a UiInput no waiting would help, so this fails at once instead of using up the
    // patience.
    if (runtime_.GetScenes().FindAll<engine::UiInput>().empty()) return "no loaded scene takes touches (it has no UiInput)";
    auto centre = [&] {
        const engine::UiBox box = engine::RectOf(*object)->WorldRect();
        return engine::Vec2{box.x + box.width / 2, box.y + box.height / 2};
    };
    // Like a finger, wait until the element is shown, takes touches and has stopped moving.
    const double giveUp = runtime_.GetClock().Time() + kTapPatience;
    // Empty on the first pass, so even an element already at rest gets one frame before it counts
    // as resting.
    std::optional<engine::Vec2> before;
    engine::UiHit hit;
    for (;;) {
        // Has to come before centre(), which follows the object handle, as the last frame may have
        // destroyed the object.
        if (!object || !control) return "\"" + path + "\" went away before it could be touched";
        at = centre();
        hit = engine::UiHitTest::Probe(runtime_.GetScenes(), at);
        const bool resting = before && before->x == at.x && before->y == at.y;
        if (hit.control == control.Get() && resting) break;
        // Tested after the probe and before another frame, so the hit and the point used below
        // describe the state in which the loop ended.
        if (runtime_.GetClock().Time() >= giveUp) break;
        before = at;
        runtime_.Frame();
    }
    // The patience may run out while the element is still moving; it is accepted all the same if
    // the last probe hit it.
    if (hit.control == control.Get()) return {};
    std::ostringstream why;
    const engine::Vec2 screen{static_cast<float>(runtime_.GetScreen().Width()), static_cast<float>(runtime_.GetScreen().Height())};
    // Causes in the element itself come first. A hidden or disabled element also lets the touch
    // land elsewhere, and naming what caught it would then mislead.
    if (!object->IsActiveInTree()) why << "\"" << path << "\" is not shown, so no touch reaches it";
    else if (!control->interactable || !control->IsActiveAndEnabled()) why << "\"" << path << "\" is not interactable now";
    else if (at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y)
        why << "the centre of \"" << path << "\" (" << at.x << ", " << at.y << ") is off the screen";
    else {
        why << "the touch at (" << at.x << ", " << at.y << ") for \"" << path << "\" ";
        if (hit.object == nullptr) why << "reached nothing that takes touches";
        else why << "was caught by \"" << PathOf(*hit.object) << "\"";
    }
    return why.str();
}

// Press and lift get a frame each, at the same point. The target is not used again after Reach,
// since the press may make the app destroy it.
std::string ScriptRunner::Tap(engine::Object& target, const std::string& path) {
    engine::Vec2 at;
    if (std::string error = Reach(target, path, at); !error.empty()) return error;
    auto& input = runtime_.GetInput();
    input.Queue({.id = 0, .position = at, .phase = engine::TouchPhase::Began});
    runtime_.Frame();
    input.Queue({.id = 0, .position = at, .phase = engine::TouchPhase::Ended});
    runtime_.Frame();
    return {};
}

std::string ScriptRunner::Move(engine::Object& target, const std::string& path, engine::Vec2 by, int frames) {
    engine::Vec2 at;
    if (std::string error = Reach(target, path, at); !error.empty()) return error;
    return Move(at, by, frames);
}

// One touch, with id 0 throughout, that takes two frames more than the count: press, moves, lift.
// A swipe of 120 pixels over 6 frames moves 20 pixels a frame and runs 8 frames in all. Nothing is
// checked at the point itself; callers aiming at an element go through Reach first.
std::string ScriptRunner::Move(engine::Vec2 at, engine::Vec2 by, int frames) {
    auto& input = runtime_.GetInput();
    input.Queue({.id = 0, .position = at, .phase = engine::TouchPhase::Began});
    runtime_.Frame();
    const engine::Vec2 step = by * (1.0f / static_cast<float>(frames));
    for (int i = 0; i < frames; ++i) {
        at = at + step;
        input.Queue({.id = 0, .position = at, .delta = step, .phase = engine::TouchPhase::Moved});
        runtime_.Frame();
    }
    input.Queue({.id = 0, .position = at, .phase = engine::TouchPhase::Ended});
    runtime_.Frame();
    return {};
}

std::string ScriptRunner::Type(const std::string& arguments) {
    const size_t space = arguments.find_first_of(" \t");
    const std::string path = arguments.substr(0, space);
    std::string text = space == std::string::npos ? std::string() : Trim(arguments.substr(space + 1));
    if (path.empty()) return "type needs an input field's path and the text to type";
    // Quotes are removed only as a pair, so a lone quote mark is typed as it is, and a pair with
    // nothing between gives an empty text.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    engine::Object* target = Find(path);
    if (target == nullptr) return "no object at \"" + path + "\"";
    // Tap runs frames that may destroy the field, hence the handle and the second test after the
    // touch.
    const engine::Handle<engine::InputField> field = target->Find<engine::InputField>();
    if (!field) return "\"" + path + "\" holds no input field";
    if (std::string error = Tap(*target, path); !error.empty()) return error;
    if (!field) return "\"" + path + "\" went away when it was touched";
    field->SetText(text);
    field->EndEdit();
    runtime_.Frame();
    return {};
}

// Prints the object and then its children, two spaces deeper for each level and inactive ones
// included. The active state comes first among the facts, then whatever the describers add, in
// their order.
void ScriptRunner::Dump(const engine::Object& object, int depth) {
    std::vector<std::string> facts;
    if (!object.IsActiveSelf()) facts.emplace_back("inactive");
    else if (!object.IsActiveInTree()) facts.emplace_back("hidden by a parent");
    for (auto& describe : describers_) describe(object, facts);
    out_ << std::string(static_cast<size_t>(depth) * 2, ' ') << object.GetName();
    for (const std::string& fact : facts) out_ << "  [" << fact << "]";
    out_ << "\n";
    for (size_t i = 0; i < object.ChildCount(); ++i) Dump(*object.Child(i), depth + 1);
}
