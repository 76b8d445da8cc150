/*
 * Records named events in memory and appends each as a JSON line through a POSIX file descriptor.
 * Send stores the event before handing it to Append, so a file failure costs only the line in the
 * file. A descriptor of -1 means memory only; OpenFile sets it at the start and again when Append
 * finds that the file was removed. midLine_ tells the next append whether the file ends in a
 * broken line.
 */
#include "engine/UsageEvents.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <unicode/unistr.h>

#include "engine/Log.h"
#include "engine/Utf16.h"

namespace engine {
namespace {

UsageEvents* g_current = nullptr;

std::string ValidUtf8(std::string_view name) {
    if (IsValidUtf8(name)) return std::string(name);
    std::string repaired;
    // The round trip through UTF-16 does the repair: ICU puts U+FFFD in place of what it cannot
    // decode.
    icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())))
        .toUTF8String(repaired);
    return repaired;
}

}  // namespace

std::unique_ptr<UsageEvents> UsageEvents::Open(const std::filesystem::path& file) {
    std::unique_ptr<UsageEvents> events(new UsageEvents());
    events->file_ = file;
    if (std::string reason; !events->OpenFile(reason)) {
        Log::Warning("Usage events: cannot open " + file.string() + " (" + reason +
                     "); events are kept in memory only. Check that the data folder is writable.");
    }
    return events;
}

// Overwrites fd_ without closing it, so a caller must have closed any earlier descriptor.
bool UsageEvents::OpenFile(std::string& reason) {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    // O_APPEND makes every line land at the end even if another process appends as well.
    fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        reason = std::strerror(errno);
        return false;
    }
    // The appending descriptor is write-only, so looking at the last byte takes a second one.
    const int reader = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    const off_t end = reader >= 0 ? ::lseek(reader, 0, SEEK_END) : 0;
    char last = '\n';
    // A file ending in "}" and a newline gives false, one cut off after {"event":"Op gives true.
    // An empty file, or one that cannot be read, counts as ending cleanly.
    midLine_ = end > 0 && ::pread(reader, &last, 1, end - 1) == 1 && last != '\n';
    if (reader >= 0) ::close(reader);
    return true;
}

UsageEvents& UsageEvents::Current() {
    if (g_current != nullptr) return *g_current;
    // Never opened, so its fd_ stays -1 and Append returns at once.
    static UsageEvents standIn;
    return standIn;
}

void UsageEvents::SetCurrent(UsageEvents* events) { g_current = events; }

UsageEvents::~UsageEvents() {
    if (fd_ >= 0) ::close(fd_);
}

void UsageEvents::SetWallClock(WallClock clock) { clock_ = std::move(clock); }

void UsageEvents::Send(std::string_view name) {
    // The clock, an allocation or the serializer may throw. If that happens in Append, the event
    // is already in recorded_ and stays there.
    try {
        const auto now = clock_ ? clock_() : std::chrono::system_clock::now();
        recorded_.push_back({ValidUtf8(name), FormatTime(now)});
        Append(recorded_.back());
    } catch (const std::exception& e) {
        Log::Warning(std::string("Usage events: could not record an event: ") + e.what());
    }
}

void UsageEvents::Append(const UsageEvent& event) {
    if (fd_ < 0) return;
    // Removed while the app runs (the data folder deleted): its lines would go nowhere.
    if (struct stat info{}; ::fstat(fd_, &info) == 0 && info.st_nlink == 0) {
        ::close(fd_);
        // Cleared before reopening because OpenFile can fail on the folder before it assigns fd_,
        // which would leave the number of a closed descriptor behind.
        fd_ = -1;
        std::string reason;
        if (!OpenFile(reason)) {
            Log::Warning("Usage events: " + file_.string() + " was removed while the app ran and cannot be made again (" +
                         reason + "); events are kept in memory only");
            return;
        }
        Log::Warning("Usage events: " + file_.string() + " was removed while the app ran; it is made again");
    }
    // The leading newline ends the broken piece, so only that line is unreadable and this one
    // parses on its own.
    std::string line = midLine_ ? "\n" : "";
    line += boost::json::serialize(boost::json::object{{"event", event.name}, {"time", event.time}});
    line += '\n';
    // One write per line is the flush: nothing waits in a buffer if the process dies.
    size_t done = 0;
    // A write may take only part of the line: if 40 of 60 bytes go out, the next pass sends the
    // other 20. An interrupted call is simply repeated.
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // If nothing went out, the file's end is unchanged and midLine_ keeps its value.
            if (done > 0) midLine_ = true;
            Log::Warning("Usage events: cannot append to " + file_.string() + " (" + std::strerror(errno) +
                         "); the event is kept in memory only");
            return;
        }
        done += static_cast<size_t>(n);
    }
    midLine_ = false;
}

std::string UsageEvents::FormatTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor rounds towards the past, so the time of day is never negative even before 1970: one
    // millisecond before the epoch gives 1969-12-31T23:59:59.999Z.
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> clock{ms - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

}  // namespace engine
