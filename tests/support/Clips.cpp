/*
 * Runs the clip maker through the shell and remembers each finished file by name, so later calls
 * skip the work.
 */
#include "tests/support/Clips.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "tests/support/TestRuntime.h"

namespace velunor_test {

std::filesystem::path Clip(const std::string& name, const std::vector<std::string>& options) {
    static const auto folder = std::make_unique<TempFolder>();
    static std::map<std::string, std::filesystem::path> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    const auto file = folder->path() / (name + ".mp4");
    std::string command = std::string("'") + VELUNOR_MAKE_CLIP + "' '" + file.string() + "'";
    for (const std::string& option : options) command += " '" + option + "'";
    // A failed run is not remembered, so the next call with the same name tries again.
    if (std::system(command.c_str()) != 0) return {};
    return made[name] = file;
}

}  // namespace velunor_test
