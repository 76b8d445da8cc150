/*
 * Supplies the machine's defaults for clock, time zone and device name, converts between points in
 * time and local dates through ICU, filters links before opening them, and chooses the data
 * folder. The constructor reads the zone and model once, and later conversions use whatever
 * timeZone then holds. Both conversions build a fresh calendar for each call, so changing the zone
 * takes effect at the next one.
 */
#include "engine/Platform.h"

#include "engine/Log.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace engine {
namespace {

std::string MachineTimeZone() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    std::string out;
    id.toUTF8String(out);
    return out.empty() ? "UTC" : out;
}

std::string MachineModel() {
    char host[256] = {};
    // Passing one byte less than the zeroed buffer keeps a terminating zero even when a long host
    // name is cut.
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != 0) return std::string("Desktop ") + host;
    return "Desktop";
}

// The calendar takes ownership of the zone, hence the release. ICU answers an unknown id with a
// zone that behaves as GMT rather than with a failure, so a mistyped id does not give null here.
std::unique_ptr<icu::Calendar> CalendarFor(const std::string& zoneId) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId)));
    auto cal = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
    if (U_FAILURE(status)) return nullptr;
    return cal;
}

}  // namespace

Platform::Platform()
    : wallClock([] { return std::chrono::system_clock::now(); }),
      timeZone(MachineTimeZone()),
      deviceModel(MachineModel()) {}

bool Platform::IsWebAddress(const std::string& url) {
    auto starts = [&](const char* scheme) {
        const size_t n = std::char_traits<char>::length(scheme);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return false;
    // An opener gets the address as one argument; control characters have no place in it.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool Platform::OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warning("Only http and https links open in the browser, not \"" + url.substr(0, 80) + "\"");
        return false;
    }
    // The address is recorded before the opener runs, so it stays listed even if the opener
    // reports failure.
    openedUrls_.push_back(url);
    return urlOpener ? urlOpener(url) : true;
}

LocalDateTime Platform::LocalNow() const { return ToLocal(Now()); }

LocalDateTime Platform::ToLocal(std::chrono::system_clock::time_point t) const {
    auto cal = CalendarFor(timeZone);
    if (!cal) return {};
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts time in milliseconds since 1970 as a double; anything finer is dropped.
    const double ms = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
    cal->setTime(ms, status);
    LocalDateTime out;
    out.year = cal->get(UCAL_YEAR, status);
    // ICU months start at 0, so June arrives as 5 and leaves as 6. FromLocal subtracts the 1
    // again.
    out.month = cal->get(UCAL_MONTH, status) + 1;
    out.day = cal->get(UCAL_DATE, status);
    out.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    out.minute = cal->get(UCAL_MINUTE, status);
    out.second = cal->get(UCAL_SECOND, status);
    // ICU calls leave an earlier error in status, so one check covers them all; a failure gives
    // the all-zero date.
    return U_SUCCESS(status) ? out : LocalDateTime{};
}

std::chrono::system_clock::time_point Platform::FromLocal(const LocalDateTime& l) const {
    auto cal = CalendarFor(timeZone);
    if (!cal) return {};
    UErrorCode status = U_ZERO_ERROR;
    // A new calendar starts at the current time. Without clearing, its milliseconds would remain,
    // since set does not cover them, and equal inputs would give different results.
    cal->clear();
    cal->set(l.year, l.month - 1, l.day, l.hour, l.minute, l.second);
    const double ms = cal->getTime(status);
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(static_cast<int64_t>(ms)));
}

std::filesystem::path DataFolder(const std::filesystem::path& fromCommandLine) {
    if (!fromCommandLine.empty()) return fromCommandLine;
    // A variable that is set but empty counts as unset, here and in the steps below.
    if (const char* env = std::getenv("VELUNOR_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "velunor";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "velunor";
    // Without a usable home the data goes to the temporary folder, which the system may empty.
    return std::filesystem::temp_directory_path() / "velunor";
}

}  // namespace engine
