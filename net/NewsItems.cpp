// The news-item side of the blog and photo records.
#include <cctype>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Runtime.h"
#include "engine/Utf16.h"
#include "net/BlogRecords.h"
#include "net/InstagramRecords.h"
#include "net/NewsDates.h"
#include "net/WebAPI.h"
#include "news/HtmlUtilities.h"

namespace net {
namespace {

// Reads `count` digits at `at`, moving past them.
bool Digits(std::string_view text, size_t& at, size_t count, int& out) {
    // The position moves only when all digits are there, but `out` may hold a partial value after
    // a failure.
    if (at + count > text.size()) return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    at += count;
    return true;
}

bool Expect(std::string_view text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

const engine::Platform& CurrentPlatform() {
    // Static, because a reference to it is returned when no runtime exists.
    static const engine::Platform fallback;
    return engine::Runtime::HasCurrent() ? engine::Runtime::Current().GetPlatform() : fallback;
}

}  // namespace

// Walks the text once with `at` as the cursor; each helper moves it past what it matched, and the
// first mismatch ends the read.
std::optional<std::chrono::local_seconds> ReadPostDate(std::string_view text) {
    using namespace std::chrono;
    size_t at = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!Digits(text, at, 4, y) || !Expect(text, at, '-') || !Digits(text, at, 2, mo) || !Expect(text, at, '-') ||
        !Digits(text, at, 2, d))
        return std::nullopt;
    if (at >= text.size() || (text[at] != 'T' && text[at] != ' ')) return std::nullopt;
    ++at;
    if (!Digits(text, at, 2, h) || !Expect(text, at, ':') || !Digits(text, at, 2, mi)) return std::nullopt;
    // Without a seconds field `s` stays 0, so "2020-01-02T03:04" reads as 03:04:00.
    if (at < text.size() && text[at] == ':') {
        ++at;
        if (!Digits(text, at, 2, s)) return std::nullopt;
        if (at < text.size() && text[at] == '.') {
            ++at;
            // Marks where the fraction starts, so a bare "." is refused. The digits are dropped,
            // not rounded: 30.999 gives 30 seconds.
            const size_t first = at;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
            if (at == first) return std::nullopt;
        }
    }
    // The "Z" is skipped without shifting the time, as the result is a wall-clock value.
    if (at < text.size() && text[at] == 'Z') ++at;
    // Anything left over refuses the text, including an offset such as "+02:00".
    if (at != text.size()) return std::nullopt;
    const year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // Digits takes no sign, so only upper limits need a test. ok() refuses days such as
    // 2023-02-29, and a leap second of 60 is refused too.
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return local_days{date} + hours{h} + minutes{mi} + seconds{s};
}

std::chrono::local_seconds PhotoDate(int64_t createdTime, const engine::Platform& platform) {
    using namespace std::chrono;
    // The zone shift happens here, so the date itself can change: time 0 in a zone three hours
    // behind UTC is 1969-12-31 21:00.
    const engine::LocalDateTime l = platform.ToLocal(system_clock::time_point{seconds{createdTime}});
    const year_month_day date{year{l.year}, month{unsigned(l.month)}, day{unsigned(l.day)}};
    if (!date.ok()) return kUnknownNewsDate;
    return local_days{date} + hours{l.hour} + minutes{l.minute} + seconds{l.second};
}

std::chrono::local_seconds PostData::GetDate() const { return ReadPostDate(date_gmt).value_or(kUnknownNewsDate); }

void PostData::SetTexture(engine::Handle<engine::RawImage> rawImage) const {
    // Without a WebAPI instance the image is left as it is.
    if (WebAPI* api = WebAPI::Instance()) api->GetINewsImageWithPlaceholder(*this, std::move(rawImage), {});
}

std::string PostData::GetDescription() const {
    // The first two characters are the line break written for the body's first paragraph.
    return engine::Utf16Substring(HtmlUtilities::ConvertToPlainText(content.rendered), 2, SIZE_MAX);
}

// The address is taken from the excerpt's plain text, not from a link field.
std::string PostData::GetURL() const { return HtmlUtilities::ConvertToPlainText(excerpt.rendered); }

// A post without a time has 0 here, which goes through the zone shift and so may differ from
// kUnknownNewsDate.
std::chrono::local_seconds InstagramPostData::GetDate() const { return PhotoDate(created_time, CurrentPlatform()); }

void InstagramPostData::SetTexture(engine::Handle<engine::RawImage> rawImage) const {
    if (WebAPI* api = WebAPI::Instance()) api->GetINewsImageWithPlaceholder(*this, std::move(rawImage), {});
}

std::string InstagramPostData::GetDescription() const {
    const std::string text = HtmlUtilities::ConvertToPlainText(caption.text);
    engine::Log::Info(text);
    // Trims the ends rather than cutting a fixed two characters as the blog post does, and returns
    // a string of its own because `text` ends here.
    return std::string(engine::TrimWhiteSpace(text));
}

}  // namespace net
