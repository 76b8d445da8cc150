#pragma once
// HtmlEntities::Decode("Caf&eacute; &amp; bar &#233;&#xE9; &apos;") == "Café & bar éé &apos;"
//
// The character references of HTML 4 in a text: the 252 named entities of HTML 4.01
// (case-sensitive, ";" required) and numeric references in decimal ("&#233;") and
// hexadecimal ("&#xE9;", "&#XE9;"). A name outside the table, or a reference without its
// ";", stays as written. A number that names no character (0, a surrogate, above U+10FFFF)
// gives U+FFFD, so the result is valid UTF-8 whenever the input is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class HtmlEntities {
public:
    static std::string Decode(std::string_view text);
    // Appends the decoded text to `out`.
    static void DecodeTo(std::string_view text, std::string& out);
    // The code point of a named entity of HTML 4 ("eacute" gives U+00E9), if it is one.
    static std::optional<char32_t> Named(std::string_view name);
};
