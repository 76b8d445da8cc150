/*
 * Connects the runtime's platform hooks to a Linux desktop. Installing sets a link opener, a share
 * handler and, when the firmware files give one, the device model; removing clears the two
 * callbacks and leaves the model. The opener starts a child process and does not wait for it, so
 * ended children are collected at the next link.
 */
#include "desktop/DesktopServices.h"

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ShareSheet.h"

extern char** environ;

namespace desktop {
namespace {

std::string ReadLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    // A file that cannot be read leaves the line empty, which callers take as unknown.
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

// Openers started so far; each is reaped, without waiting, once it has exited.
std::vector<pid_t> g_openers;

bool OpenWithDesktop(const std::string& url) {
    // With WNOHANG, waitpid gives 0 while the child still runs; its pid or -1 means there is
    // nothing left to wait for, and the entry goes.
    std::erase_if(g_openers, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
    pid_t pid = 0;
    char program[] = "xdg-open";
    // The argument array takes writable characters, so the program name and the address are
    // copied.
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        engine::Log::Warning("The link cannot open: xdg-open is missing (install xdg-utils)");
        return false;
    }
    g_openers.push_back(pid);
    engine::Log::Info("Opening " + url + " in the browser");
    // True says that the opener started; its own exit status is not examined.
    return true;
}

}  // namespace

std::string HostModel() {
    const std::string vendor = ReadLine("/sys/class/dmi/id/sys_vendor");
    const std::string product = ReadLine("/sys/class/dmi/id/product_name");
    if (product.empty()) return {};
    // The vendor is not repeated: "Foo" with "Foo 3" gives "Foo 3", while "Foo" with "Bar" gives
    // "Foo Bar".
    return vendor.empty() || product.rfind(vendor, 0) == 0 ? product : vendor + " " + product;
}

void InstallServices(engine::Runtime& runtime) {
    runtime.GetPlatform().urlOpener = OpenWithDesktop;
    if (std::string model = HostModel(); !model.empty()) runtime.GetPlatform().deviceModel = model;
    engine::ShareSheet::handler = [](const std::string& text) {
        if (SDL_SetClipboardText(text.c_str()) == 0) engine::Log::Info("Shared text copied to the clipboard: " + text);
        else engine::Log::Warning(std::string("The shared text could not reach the clipboard: ") + SDL_GetError());
    };
}

void RemoveServices(engine::Runtime& runtime) {
    runtime.GetPlatform().urlOpener = nullptr;
    engine::ShareSheet::handler = nullptr;
}

}  // namespace desktop
