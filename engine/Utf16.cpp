/*
 * Measures, cuts, checks, repairs and trims UTF-8 text. The measuring and cutting functions
 * convert to an ICU UTF-16 string, and the cuts clamp their arguments to its length before one
 * shared helper takes the range. Checking, repairing and trimming walk the bytes directly,
 * decoding one code point at a time.
 */
#include "engine/Utf16.h"

#include <algorithm>
#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace engine {
namespace {

icu::UnicodeString FromUtf8(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

// True when a cut at `at` falls between a lead and a trail surrogate.
bool SplitsPair(const icu::UnicodeString& text, int32_t at) {
    // The bounds come first because charAt needs a unit on both sides; a cut at either end of the
    // text splits nothing.
    return at > 0 && at < text.length() && U16_IS_LEAD(text.charAt(at - 1)) && U16_IS_TRAIL(text.charAt(at));
}

// Units [begin, end) as UTF-8, with begin <= end <= length; a half pair at either edge is dropped.
std::string Cut(const icu::UnicodeString& text, int32_t begin, int32_t end) {
    // In "a😀b" the emoji takes units 1 and 2. The range [0, 2) shrinks to [0, 1) and gives "a";
    // [2, 4) shrinks to [3, 4) and gives "b".
    if (SplitsPair(text, begin)) ++begin;
    if (SplitsPair(text, end)) --end;
    std::string out;
    // The edges can cross: [2, 2) inside that emoji becomes begin 3 and end 1, which has to give
    // an empty text.
    if (begin < end) text.tempSubStringBetween(begin, end).toUTF8String(out);
    return out;
}

}  // namespace

size_t Utf16Length(std::string_view utf8) {
    return static_cast<size_t>(FromUtf8(utf8).length());
}

std::string Utf16Prefix(std::string_view utf8, size_t count) {
    const icu::UnicodeString text = FromUtf8(utf8);
    const size_t total = static_cast<size_t>(text.length());
    return Cut(text, 0, static_cast<int32_t>(std::min(count, total)));
}

std::string Utf16Suffix(std::string_view utf8, size_t count) {
    const icu::UnicodeString text = FromUtf8(utf8);
    const size_t total = static_cast<size_t>(text.length());
    // Taking the minimum first keeps the unsigned subtraction from wrapping: of 5 units, a count
    // of 3 starts at 2 and a count of 9 at 0.
    return Cut(text, static_cast<int32_t>(total - std::min(count, total)), static_cast<int32_t>(total));
}

std::string Utf16Substring(std::string_view utf8, size_t start, size_t length) {
    const icu::UnicodeString text = FromUtf8(utf8);
    const size_t total = static_cast<size_t>(text.length());
    const size_t begin = std::min(start, total);
    // Clamps the length to what remains instead of adding first, since start + length could
    // overflow. With 10 units, start 8 and length 5 end at 10.
    const size_t end = begin + std::min(length, total - begin);
    return Cut(text, static_cast<int32_t>(begin), static_cast<int32_t>(end));
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const int64_t length = static_cast<int64_t>(bytes.size());
    int64_t i = 0;
    while (i < length) {
        // ASCII bytes are complete code points, so they skip the decoder.
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string RepairUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const int64_t length = static_cast<int64_t>(bytes.size());
    std::string out;
    // U+FFFD takes three bytes, so replacing a lone bad byte grows the text by two; the spare 8
    // cover four of those before the string must reallocate.
    out.reserve(bytes.size() + 8);
    int64_t i = 0;
    while (i < length) {
        // U8_NEXT moves i past the sequence, so its start is kept for copying the original bytes.
        const int64_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // U8_NEXT skips the maximal ill-formed subpart, as ICU's conversions do.
        if (c < 0) out += "\xEF\xBF\xBD";
        else out.append(bytes.data() + start, static_cast<size_t>(i - start));
    }
    return out;
}

// The result is a view into the caller's bytes and is valid only as long as they are.
std::string_view TrimWhiteSpace(std::string_view utf8) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = static_cast<int32_t>(std::min<size_t>(utf8.size(), INT32_MAX));
    int32_t begin = 0;
    while (begin < length) {
        // Decodes on a copy of the position, so the first character that is not white space stays
        // in the result.
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    int32_t end = length;
    // Stops at begin, so a text of white space alone gives an empty view. For two spaces, "ab" and
    // a space, begin is 2 and end is 4.
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(s, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return utf8.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

}  // namespace engine
