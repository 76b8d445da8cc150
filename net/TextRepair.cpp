/*
 * Makes a JSON answer readable in two passes. The first replaces ill-formed UTF-8, so the second
 * can look at the text byte by byte. The second runs only when a surrogate escape may be present;
 * it tracks whether it is inside a string and replaces each half pair there with the escape of
 * U+FFFD.
 */
#include "net/TextRepair.h"

#include "engine/Utf16.h"

namespace net {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of the "\uXXXX" escape at `at`, or -1.
int EscapeAt(std::string_view s, size_t at) {
    // The length test comes first, so a caller may ask about a position at or past the end, as the
    // look-ahead for a trail does.
    if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u') return -1;
    int value = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const int digit = Hex(s[i]);
        if (digit < 0) return -1;
        // For "d83d" the value goes 13, 216, 3459, 55357, which is 0xD83D.
        value = value * 16 + digit;
    }
    return value;
}

// A quick test that may say yes too often: it ignores whether the backslash is itself escaped.
// That only costs the full pass, which decides exactly.
bool MayHoldSurrogateEscape(std::string_view s) {
    for (size_t at = s.find("\\u"); at != std::string_view::npos; at = s.find("\\u", at + 2)) {
        const int value = EscapeAt(s, at);
        if (value >= 0xD800 && value <= 0xDFFF) return true;
    }
    return false;
}

}  // namespace

std::string RepairJsonText(std::string_view text) {
    std::string valid = engine::RepairUtf8(text);
    if (!MayHoldSurrogateEscape(valid)) return valid;
    std::string out;
    out.reserve(valid.size());
    const std::string_view s = valid;
    bool inString = false;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (!inString) {
            inString = c == '"';
            out.push_back(c);
            ++i;
            continue;
        }
        if (c == '"') {
            inString = false;
            out.push_back(c);
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= s.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        const int value = EscapeAt(s, i);
        if (value >= 0xD800 && value <= 0xDBFF) {
            const int trail = EscapeAt(s, i + 6);
            if (trail >= 0xDC00 && trail <= 0xDFFF) {
                out.append(s.substr(i, 12));
                i += 12;
            } else {
                // Only the lead's six characters are consumed, so whatever follows is judged on
                // its own.
                out += "\\ufffd";
                i += 6;
            }
        } else if (value >= 0xDC00 && value <= 0xDFFF) {
            out += "\\ufffd";
            i += 6;
        } else {
            // Any other escape, "\\" and "\"" among them, is two characters here and copied as such.
            out.append(s.substr(i, 2));
            // Stepping over both characters keeps an escaped quote from ending the string, and
            // keeps the second backslash of a pair from starting a new escape.
            i += 2;
        }
    }
    return out;
}

}  // namespace net
