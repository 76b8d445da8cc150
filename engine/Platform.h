#pragma once
// runtime.GetPlatform().wallClock = [] { return FixedTime(2019, 6, 3); };  // tests
// LocalDateTime now = runtime.GetPlatform().LocalNow();
//
// Device services that tests can set: the wall clock, the time zone, the locale, the
// device model, which platform this is, and the browser that opens links.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

    // Opens an http or https address in the system's browser (the opener the shell sets);
    // anything else is refused and logged. Without an opener the address is only kept.
    bool OpenUrl(const std::string& url);
    std::function<bool(const std::string& url)> urlOpener;
    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
    static bool IsWebAddress(const std::string& url);
    std::chrono::system_clock::time_point Now() const { return wallClock(); }
    // The wall clock as a local date and time in `timeZone`.
    LocalDateTime LocalNow() const;
    LocalDateTime ToLocal(std::chrono::system_clock::time_point t) const;
    // A local date and time in `timeZone` as a point in time.
    std::chrono::system_clock::time_point FromLocal(const LocalDateTime& local) const;

private:
    std::vector<std::string> openedUrls_;
};

// The data folder: the command-line option if given, else VELUNOR_DATA_DIR, else
// $XDG_DATA_HOME/velunor, else ~/.local/share/velunor.
std::filesystem::path DataFolder(const std::filesystem::path& fromCommandLine = {});

}  // namespace engine
