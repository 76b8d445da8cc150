#pragma once
// UsageEvents::Current().Send("Open_NewsMenu");
// for (const UsageEvent& event : events->Recorded()) ...   // tests
//
// Named usage events. Each is kept in memory (for tests and the automation script) and
// appended as one JSON line {"event":"...","time":"..."} to a file in the data folder.
// The time is the wall clock, in ISO-8601 UTC with milliseconds ("2024-05-01T09:30:00.250Z").
// A file that cannot be written costs a warning, never the event and never a crash.
// Main thread only, like the rest of the runtime.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct UsageEvent {
    std::string name;
    std::string time;
};

class UsageEvents {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    // Opens `file` for appending (parent folders created). Never fails: when the file cannot
    // be opened, the events are kept in memory only and a warning says so.
    static std::unique_ptr<UsageEvents> Open(const std::filesystem::path& file);

    // The events the app uses; set by the runtime at start (tests set their own). Until one
    // is set, a memory-only recorder stands in.
    static UsageEvents& Current();
    static void SetCurrent(UsageEvents* events);

    ~UsageEvents();
    UsageEvents(const UsageEvents&) = delete;
    UsageEvents& operator=(const UsageEvents&) = delete;

    // Where event times come from; the system clock unless the runtime sets the platform's.
    // An empty function restores the system clock.
    void SetWallClock(WallClock clock);

    // A name that is not valid UTF-8 is kept with U+FFFD in place of the bad bytes, so the
    // file stays readable JSON.
    void Send(std::string_view name);

    // In the order sent. Clear() forgets them; the file keeps its lines.
    const std::vector<UsageEvent>& Recorded() const { return recorded_; }
    void Clear() { recorded_.clear(); }

    static std::string FormatTime(std::chrono::system_clock::time_point time);

private:
    UsageEvents() = default;
    void Append(const UsageEvent& event);
    // Opens file_ for appending, creating its folder; false, with the reason, when it cannot.
    bool OpenFile(std::string& reason);

    std::vector<UsageEvent> recorded_;
    WallClock clock_;
    std::filesystem::path file_;
    int fd_ = -1;
    // The file ends inside a line (a write cut short, here or in an earlier run), so the next
    // line begins on a fresh one rather than being glued to the broken piece.
    bool midLine_ = false;
};

}  // namespace engine
