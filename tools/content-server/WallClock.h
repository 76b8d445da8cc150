#pragma once
// auto now = WallClock::Now();
// WallClock::FormatGmt(now) == "2026-12-22T19:30:00"
//
// Times are whole seconds since 1970-01-01 00:00 UTC. The blog's site time is UTC-3
// (Brasília, no daylight saving), as the agency's site is configured.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace contentserver {

class WallClock {
public:
    static constexpr std::int64_t kSiteOffsetSeconds = -3 * 3600;

    static std::int64_t Now();
    // "YYYY-MM-DDTHH:MM:SS", the form the blog's REST interface uses.
    static std::string FormatGmt(std::int64_t seconds);
    static std::string FormatSiteTime(std::int64_t seconds);
    // Reads the same form back; empty when the text is not such a time.
    static std::optional<std::int64_t> ParseGmt(std::string_view text);
};

}  // namespace contentserver
