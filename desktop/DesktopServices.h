#pragma once
// desktop::InstallServices(runtime);   // links open in the browser, sharing copies to the clipboard
// desktop::RemoveServices(runtime);
//
// The platform services of the desktop: a link opens with the desktop's opener (xdg-open,
// started without a shell, http and https only, as the runtime checks), the share sheet copies
// its text to the clipboard and says so in the log, and the device model is the host's.
#include <string>

namespace engine {
class Runtime;
}

namespace desktop {

void InstallServices(engine::Runtime& runtime);
void RemoveServices(engine::Runtime& runtime);
// The host's model as its firmware names it, or empty.
std::string HostModel();

}  // namespace desktop
