/*
 * Rewrites the `\w` escapes of a pattern in one left-to-right pass, tracking how deep it is inside
 * sets to know whether the categories need brackets of their own.
 */
#include "leads/EmailCheck.h"

namespace EmailCheck {

std::string SpellOutWordClass(std::string_view pattern, std::string_view categories) {
    std::string out;
    int depth = 0;  // nesting of sets; ICU allows sets inside sets
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == 'w') {
                // With categories `\p{L}`, `[\w-]` becomes `[\p{L}-]`, while a `\w` outside a set
                // becomes `[\p{L}]`.
                if (depth > 0) out += categories;
                else out.append("[").append(categories).append("]");
            } else {
                out.append(pattern.substr(i, 2));
            }
            // Steps over the escaped character, so that `\[` or `\]` does not change the depth.
            ++i;
            continue;
        }
        if (c == '[') ++depth;
        else if (c == ']' && depth > 0) --depth;
        out += c;
    }
    return out;
}

}  // namespace EmailCheck
