#pragma once
// auto when = net::ReadPostDate(post.date_gmt).value_or(net::kUnknownNewsDate);
//
// The dates of news items, as wall-clock values (see news/INews.h).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {
class Platform;
}

namespace net {

// The date of an item whose date is missing or cannot be read: 1970-01-01 00:00, the photo
// service's time zero. It sorts after every dated item, and its label is an age in months.
inline constexpr std::chrono::local_seconds kUnknownNewsDate{};

// "YYYY-MM-DDTHH:MM:SS" as the blog writes it; a space for the "T", a missing seconds field,
// fractions of a second and a final "Z" are taken too. Nothing for any other text or for a
// date that does not exist.
std::optional<std::chrono::local_seconds> ReadPostDate(std::string_view text);

// Seconds since 1970-01-01 00:00 UTC as the wall-clock time of the platform's time zone.
std::chrono::local_seconds PhotoDate(int64_t createdTime, const engine::Platform& platform);

}  // namespace net
