/*
 * Turns tagged text into a flat list of styled runs in one pass from left to right. ParseRichText
 * keeps a Style that tags change and that text picks up, ParseColor reads the value of a colour
 * tag, and StripRichText joins the text of the runs. Input is never refused: a tag that isn't
 * understood, or a "<" with no ">" after it, comes out as text in the current style.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace engine {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Colours and sizes are stacks, so a closing tag brings back the enclosing value; bold and italic
// are plain flags, which one closing tag clears however often they were opened.
struct Style {
    bool bold = false, italic = false;
    std::vector<std::optional<Color>> colors;
    std::vector<float> sizes;
};

}  // namespace

std::optional<Color> ParseColor(std::string_view value) {
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (!value.empty() && value[0] == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        uint32_t v = 0;
        auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
        // Parsing must reach the end of the digits, so "#12345g" fails instead of giving a colour
        // from its first five.
        if (ec != std::errc{} || end != hex.data() + hex.size()) return std::nullopt;
        // Six digits get an opaque alpha byte: "#ff0000" is read as 0xFF0000 and becomes
        // 0xFF0000FF.
        return Color::FromRgba32(hex.size() == 6 ? (v << 8) | 0xFF : v);
    }
    static const std::pair<const char*, uint32_t> kNames[] = {
        {"black", 0x000000FF}, {"white", 0xFFFFFFFF}, {"red", 0xFF0000FF},    {"green", 0x008000FF},
        {"blue", 0x0000FFFF},  {"yellow", 0xFFFF00FF}, {"cyan", 0x00FFFFFF}, {"magenta", 0xFF00FFFF},
        {"grey", 0x808080FF},  {"gray", 0x808080FF},   {"orange", 0xFFA500FF}, {"lime", 0x00FF00FF},
    };
    const std::string name = Lower(value);
    for (const auto& [n, rgba] : kNames)
        if (name == n) return Color::FromRgba32(rgba);
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text, float baseSize) {
    std::vector<TextRun> runs;
    Style style;
    auto current = [&] {
        TextRun r;
        r.bold = style.bold;
        r.italic = style.italic;
        r.color = style.colors.empty() ? std::nullopt : style.colors.back();
        r.size = style.sizes.empty() ? baseSize : style.sizes.back();
        return r;
    };
    auto append = [&](std::string_view s) {
        if (s.empty()) return;
        TextRun r = current();
        // Text of the same style joins the previous run, so a tag kept as text doesn't split its
        // sentence. A line break run must stay exactly "\n", since the measurer compares against
        // that, so nothing is added to it.
        if (!runs.empty() && runs.back().text != "\n") {
            TextRun& last = runs.back();
            if (last.bold == r.bold && last.italic == r.italic && last.color == r.color && last.size == r.size) {
                last.text += s;
                return;
            }
        }
        r.text = std::string(s);
        runs.push_back(std::move(r));
    };
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('<', i);
        if (open == std::string_view::npos) { append(text.substr(i)); break; }
        append(text.substr(i, open - i));
        const size_t close = text.find('>', open);
        if (close == std::string_view::npos) { append(text.substr(open)); break; }
        // White space before the ">" is allowed ("</b >"), as lenient renderers allow it.
        std::string_view raw = text.substr(open + 1, close - open - 1);
        while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) raw.remove_suffix(1);
        const std::string tag = Lower(raw);
        bool known = true;
        if (tag == "b") style.bold = true;
        else if (tag == "/b") style.bold = false;
        else if (tag == "i") style.italic = true;
        else if (tag == "/i") style.italic = false;
        else if (tag == "br" || tag == "br/" || tag == "br /") { TextRun r = current(); r.text.assign(1, '\n'); runs.push_back(std::move(r)); }
        else if (tag.rfind("color=", 0) == 0) {
            // The value comes from the untouched text; lowercasing keeps the length, so offset 6
            // fits both.
            auto c = ParseColor(raw.substr(6));
            if (c) style.colors.push_back(c);
            else known = false;
        } else if (tag == "/color") { if (!style.colors.empty()) style.colors.pop_back(); }
        else if (tag.rfind("size=", 0) == 0) {
            float size = 0;
            const std::string_view v = raw.substr(5);
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
            // The whole value must be a number above zero: "20" is pushed, while "20px" and "0"
            // leave the tag as text.
            if (ec == std::errc{} && end == v.data() + v.size() && size > 0) style.sizes.push_back(size);
            else known = false;
        } else if (tag == "/size") { if (!style.sizes.empty()) style.sizes.pop_back(); }
        else known = false;
        if (!known) append(text.substr(open, close - open + 1));
        i = close + 1;
    }
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    // The size only fills the runs' size field and has no effect on the joined text.
    for (const TextRun& r : ParseRichText(text, 14)) out += r.text;
    return out;
}

}  // namespace engine
