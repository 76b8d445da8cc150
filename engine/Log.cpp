/*
 * Sends log lines to stderr or, while a capture is held, into the newest capture instead. The
 * level methods all go through Write, which checks g_captures first and otherwise has
 * RenderRichText turn the tags into escapes or drop them. The colour choice is made at the first
 * printed line, unless SetTerminalColour has made it before.
 */
#include "engine/Log.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace engine {
namespace {

// The captures held now, oldest first; a test may release them in any order.
std::vector<LogCapture*> g_captures;

// NO_COLOR counts by being present, whatever its value. Output to a pipe or a file gets no colour
// either.
int DefaultColour() {
    if (std::getenv("NO_COLOR") != nullptr) return 0;
    return isatty(fileno(stderr)) ? 1 : 0;
}
// Negative means undecided; Write then asks DefaultColour once and keeps the answer.
int g_colour = -1;

std::string_view AnsiForColour(std::string_view name) {
    if (name == "red") return "\x1b[31m";
    if (name == "green") return "\x1b[32m";
    if (name == "yellow") return "\x1b[33m";
    if (name == "blue") return "\x1b[34m";
    if (name == "magenta") return "\x1b[35m";
    if (name == "cyan") return "\x1b[36m";
    if (name == "white") return "\x1b[37m";
    if (name == "black") return "\x1b[30m";
    if (name == "orange") return "\x1b[38;5;208m";
    // An unknown name adds no escape, so after the reset in restore its text has the terminal's
    // default colour.
    return "";
}

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::SetTerminalColour(bool on) { g_colour = on ? 1 : 0; }

void Log::Write(LogLevel level, std::string_view message) {
    if (!g_captures.empty()) {
        // The message is stored with its tags, so tests must search for the text as it was passed
        // in.
        g_captures.back()->lines_.push_back({level, std::string(message)});
        return;
    }
    if (g_colour < 0) g_colour = DefaultColour();
    const bool ansi = g_colour == 1;
    const char* prefix = level == LogLevel::Info ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
    std::string text = RenderRichText(message, ansi);
    if (ansi && level != LogLevel::Info) {
        const char* tint = level == LogLevel::Warning ? "\x1b[33m" : "\x1b[31m";
        // The tint is reset right after the prefix, leaving the message to its own tags.
        std::fprintf(stderr, "%s%s\x1b[0m%s\n", tint, prefix, text.c_str());
    } else {
        std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    }
}

std::string Log::RenderRichText(std::string_view in, bool ansi) {
    // Tags are those the UI text understands: b, i, color=..., size=..., br. Anything
    // that does not look like one of them is kept as written.
    std::string out;
    out.reserve(in.size());
    std::vector<std::string> colours;
    bool bold = false;
    // One reset ends every style, so whatever is still open must be set again: closing bold inside
    // yellow writes the reset, then yellow.
    auto restore = [&] {
        out += "\x1b[0m";
        if (bold) out += "\x1b[1m";
        if (!colours.empty()) out += AnsiForColour(colours.back());
    };
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] != '<') { out += in[i++]; continue; }
        const size_t close = in.find('>', i);
        // No tag can close any more, so the rest is copied unchanged.
        if (close == std::string_view::npos) { out.append(in.substr(i)); break; }
        std::string_view tag = in.substr(i + 1, close - i - 1);
        while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
        const bool end = !tag.empty() && tag.front() == '/';
        std::string_view name = end ? tag.substr(1) : tag;
        std::string_view value;
        if (auto eq = name.find('='); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const bool known = name == "b" || name == "i" || name == "color" || name == "size" || name == "br";
        // Only the '<' is copied and the scan goes on right behind it, so in "a < <b>x" the bold
        // tag is still found.
        if (!known) { out += in[i++]; continue; }
        if (name == "br") out += '\n';
        // Tags without a terminal form, such as i and size, are dropped in both modes.
        if (ansi) {
            if (name == "b") { bold = !end; restore(); }
            if (name == "color") {
                // Colours nest as a stack; a closing tag with nothing open pops nothing.
                if (end) { if (!colours.empty()) colours.pop_back(); }
                else colours.emplace_back(value);
                restore();
            }
        }
        i = close + 1;
    }
    // A tag left open must not colour what the terminal prints next.
    if (ansi && (bold || !colours.empty())) out += "\x1b[0m";
    return out;
}

std::unique_ptr<LogCapture> Log::Capture() {
    std::unique_ptr<LogCapture> capture(new LogCapture());
    // The list only borrows the pointer. The caller owns the capture, whose destructor takes it
    // out of the list wherever it stands.
    g_captures.push_back(capture.get());
    return capture;
}

LogCapture::~LogCapture() { std::erase(g_captures, this); }

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& line : lines_)
        if (line.message.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& line : lines_)
        if (line.level == level && line.message.find(text) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (const auto& line : lines_) n += line.level == level;
    return n;
}

}  // namespace engine
