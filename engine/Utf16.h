#pragma once
// size_t units = Utf16Length("Olá 😀");        // 6: the emoji is a surrogate pair
// std::string head = Utf16Prefix(title, 40);   // at most 40 UTF-16 units, still valid UTF-8
//
// Wherever the app counts characters (cuts, "last three characters", maximum lengths) it
// counts UTF-16 code units, as the platform it was first written for did. These helpers are
// the one place that does so.
//
// Rules shared by every cut:
// - Counts and positions are UTF-16 code units, not bytes and not user-perceived characters:
//   a cut can separate a letter from a combining accent, or the parts of a joined emoji.
// - A cut never splits a surrogate pair. When a cut edge falls between the two halves, the
//   half that lies inside the range is dropped, so the result is valid UTF-8 and never longer
//   than asked (it can be one unit shorter).
// - Out-of-range arguments are clamped instead of failing: a start past the end gives an
//   empty text, a count past the end stops at the end.
// - Input that is not valid UTF-8 is read with U+FFFD in place of each ill-formed sequence
//   (one unit each), so cuts of such input return the replacement character there.
// - Inputs are limited to 2 GiB, the range of ICU's string lengths.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Number of UTF-16 code units the text takes.
size_t Utf16Length(std::string_view utf8);

// The first `count` units.
std::string Utf16Prefix(std::string_view utf8, size_t count);

// The last `count` units.
std::string Utf16Suffix(std::string_view utf8, size_t count);

// `length` units from unit `start`.
std::string Utf16Substring(std::string_view utf8, size_t start, size_t length);

// True when the bytes are well-formed UTF-8: no stray continuation bytes, no overlong
// forms, no encoded surrogates, nothing above U+10FFFF. Allocates nothing.
bool IsValidUtf8(std::string_view bytes);

// The text with each ill-formed sequence replaced by U+FFFD, as the helpers above read it;
// well-formed text comes back as it is.
std::string RepairUtf8(std::string_view bytes);

// The text without the white space (Unicode's White_Space: spaces, tabs, line breaks, no-break
// spaces...) at both ends. Ill-formed bytes count as text.
std::string_view TrimWhiteSpace(std::string_view utf8);

}  // namespace engine
