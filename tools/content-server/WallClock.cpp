/*
 * Converts between whole seconds since 1970 and a fixed 19-character date text, by calendar
 * arithmetic that never consults the machine's time zone. Site time is the same formatting applied
 * to a shifted count, so its text carries no mark of the offset.
 */
#include "WallClock.h"

#include <chrono>
#include <cstdio>

namespace contentserver {

std::int64_t WallClock::Now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string WallClock::FormatGmt(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds t{std::chrono::seconds{seconds}};
    // Rounding down, not toward zero, keeps times before 1970 right: -1 gives 1969-12-31T23:59:59.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(hms.hours().count()), static_cast<long>(hms.minutes().count()),
                  static_cast<long>(hms.seconds().count()));
    return text;
}

std::string WallClock::FormatSiteTime(std::int64_t seconds) { return FormatGmt(seconds + kSiteOffsetSeconds); }

std::optional<std::int64_t> WallClock::ParseGmt(std::string_view text) {
    if (text.size() != 19) return std::nullopt;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    const std::string copy(text);
    // The seventh conversion catches leftovers: "2026-1-02T03:04:05x" has 19 characters but
    // converts 7 items, not 6.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() refuses dates the calendar lacks, such as 30 February.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) return std::nullopt;
    const sys_days dayPoint{ymd};
    // 1970-01-02T01:00:00 gives 1 * 86400 + 3600 = 90000.
    return dayPoint.time_since_epoch().count() * 86400LL + h * 3600 + mi * 60 + s;
}

}  // namespace contentserver
