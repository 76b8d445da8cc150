#pragma once
// ScriptRunner runner(runtime, std::cout);
// int status = runner.Run(file);   // 0, or 1 with the failing line's message on `out`
//
// Drives the app without a window, one command a line ("#" starts a comment):
//   wait SECONDS   run frames for that much frame-clock time
//   frames N       run N frames
//   tap PATH       touch the button or toggle at that object path at its centre, as a finger
//                  would, through hit testing ("Menu/Canvas/Header/MenuButton"; the first part
//                  may name a loaded scene or a root object). It first lets the element come to
//                  rest where a touch reaches it (up to 2 s), then presses and lifts over two
//                  frames; it fails, naming what took the touch, when the element is not reached.
//   swipe PATH DX  a touch that begins at the element's centre, moves DX pixels sideways over
//                  kSwipeFrames frames, and lifts: it enters the element and leaves it (or
//                  lifts on it)
//   drag PATH DX DY FRAMES
//                  a held touch from the element's centre, moved by DX, DY pixels evenly over
//                  FRAMES frames, then lifted
//   type PATH TEXT touch the input field at PATH (as tap does), type TEXT into it as the
//                  keyboard would (its change event is raised) and close the keyboard; TEXT
//                  is the rest of the line, and may be put in double quotes to keep spaces at
//                  its ends ("type Form/Name \"  \"" types two spaces); PATH has no spaces
//   back           press the device's back key and run a frame
//   dump [PATH]    print the subtree (all loaded scenes when no path is given)
//   settings       print the stored settings
//   events         print the usage events so far
// An unknown command, a bad argument or a path that finds nothing stops the script.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Object;
class Runtime;
}  // namespace engine

class ScriptRunner {
public:
    // What `dump` says about an object beyond its name and active flag, e.g. text="…".
    using Describer = std::function<void(const engine::Object&, std::vector<std::string>& facts)>;
    // An extra command: gets the rest of the line, returns an error or empty.
    using Command = std::function<std::string(const std::string& arguments, std::ostream& out)>;

    ScriptRunner(engine::Runtime& runtime, std::ostream& out);

    void AddDescriber(Describer describer) { describers_.push_back(std::move(describer)); }
    void AddCommand(std::string name, Command command);

    int Run(std::istream& script, const std::string& scriptName = "script");
    // Runs one line; returns the error text or empty.
    std::string RunLine(const std::string& line);

    // Finds an object by path across the loaded scenes and the objects kept across loads.
    engine::Object* Find(const std::string& path) const;
    // How a script names an object: its scene, then the names down to it.
    static std::string PathOf(const engine::Object& object);

    // How long `tap` waits for its element to be reachable and at rest, in frame-clock seconds.
    static constexpr double kTapPatience = 2.0;
    static constexpr int kSwipeFrames = 6;

private:
    void Dump(const engine::Object& object, int depth);
    // Waits until a touch at the element's centre reaches its control, as `tap` says; the
    // error, or empty with the point in `at`.
    std::string Reach(engine::Object& target, const std::string& path, engine::Vec2& at);
    std::string Tap(engine::Object& target, const std::string& path);
    std::string Move(engine::Object& target, const std::string& path, engine::Vec2 by, int frames);
    std::string Move(engine::Vec2 at, engine::Vec2 by, int frames);
    std::string Type(const std::string& arguments);

    engine::Runtime& runtime_;
    std::ostream& out_;
    std::vector<Describer> describers_;
    std::vector<std::pair<std::string, Command>> commands_;
};
