#pragma once
// runtime.GetPlatform().wallClock = [] { return FixedTime(2019, 6, 3); };  // tests
// LocalDateTime now = runtime.GetPlatform().LocalNow();
//
// Device services that tests can set: the wall clock, the time zone, the locale, the
// device model, which platform this is, and the system browser.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"

namespace engine {

enum class PlatformKind { Desktop, Android };

struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class Platform {
public:
    Platform();

    std::function<std::chrono::system_clock::time_point()> wallClock;
    std::string timeZone;      // an IANA id; default: the machine's
    std::string locale = "pt-BR";
    std::string deviceModel;   // default: the machine's name
    PlatformKind kind = PlatformKind::Desktop;

    bool IsAndroid() const { return kind == PlatformKind::Android; }
    std::chrono::system_clock::time_point Now() const { return wallClock(); }
    // The wall clock as a local date and time in `timeZone`.
    LocalDateTime LocalNow() const;
    LocalDateTime ToLocal(std::chrono::system_clock::time_point t) const;
    // A local date and time in `timeZone` as a point in time.
    std::chrono::system_clock::time_point FromLocal(const LocalDateTime& local) const;

    // Opens an address in the system browser. Only http and https addresses are taken (and
    // none holding spaces or control characters); anything else is refused with the reason.
    // Every address taken is kept in `openedLinks` and handed to `browserLauncher` when one
    // is set: the windowed app sets LaunchSystemBrowser, headless runs and tests only record.
    Result<> OpenInBrowser(std::string_view url);
    std::vector<std::string> openedLinks;
    std::function<Result<>(const std::string& url)> browserLauncher;
};

// Starts the desktop's browser (xdg-open) on the address, without a shell, and does not
// wait for it.
Result<> LaunchSystemBrowser(const std::string& url);

// The data folder: the command-line option if given, else VELUNOR_DATA_DIR, else
// $XDG_DATA_HOME/velunor, else ~/.local/share/velunor.
std::filesystem::path DataFolder(const std::filesystem::path& fromCommandLine = {});

}  // namespace engine
