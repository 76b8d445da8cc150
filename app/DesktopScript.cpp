/*
 * Adds the script's screenshot line, which splits its argument into a file name and an optional
 * scale and has the desktop shell save the picture. The shell pointer is kept from registration
 * on, so the shell must outlive the command.
 */
#include "app/DesktopScript.h"

#include <charconv>
#include <ostream>
#include <string>

#include "app/ScriptRunner.h"
#include "desktop/DesktopShell.h"

void RegisterScreenshot(ScriptRunner& runner, desktop::DesktopShell* shell) {
    runner.AddCommand("screenshot", [shell](const std::string& arguments, std::ostream& out) -> std::string {
        if (arguments.empty()) return "screenshot needs a file name";
        if (shell == nullptr) return "screenshot needs a window or --headless --render";
        std::string file = arguments;
        float scale = 1;
        // Only a last word that is wholly a number counts as the scale: "my shot.png 0.5" gives
        // "my shot.png" and 0.5, while "my shot.png" stays whole.
        if (const size_t space = arguments.find_last_of(" \t"); space != std::string::npos) {
            const std::string last = arguments.substr(space + 1);
            float value = 0;
            auto [end, ec] = std::from_chars(last.data(), last.data() + last.size(), value);
            if (ec == std::errc() && end == last.data() + last.size()) {
                if (value <= 0 || value > 1) return "the screenshot's scale is a number above 0 and at most 1, not " + last;
                scale = value;
                file = arguments.substr(0, arguments.find_last_not_of(" \t", space) + 1);
            }
        }
        std::string error;
        if (!shell->SaveScreenshot(file, scale, error)) return error;
        out << "screenshot " << file << "\n";
        return {};
    });
}
