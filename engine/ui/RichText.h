#pragma once
// auto runs = ParseRichText("<b>Olá</b><br><color=#ff0000>vermelho</color>", 14);
// std::string plain = StripRichText("<i>a</i>");   // "a"
//
// The rich-text tags the app writes: b, i, color (a name or #rrggbb[aa]), size and br, with
// white space allowed before the ">" ("</b >"). Anything else that looks like a tag is kept
// as text, so a "<" in a title shows as typed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Color.h"

namespace engine {

struct TextRun {
    std::string text;   // "\n" for a line break
    bool bold = false, italic = false;
    std::optional<Color> color;
    float size = 14;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

std::vector<TextRun> ParseRichText(std::string_view text, float baseSize);
std::string StripRichText(std::string_view text);
// A colour name (red, green, white, ...) or #rrggbb / #rrggbbaa.
std::optional<Color> ParseColor(std::string_view value);

}  // namespace engine
