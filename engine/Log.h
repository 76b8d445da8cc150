#pragma once
// Log::Info("<b>ORIENTATION</b> <color=yellow><b>Portrait</b></color>");
// auto capture = Log::Capture();  // tests: capture.Lines() holds every line written since
//
// Messages keep their rich-text tags; each sink decides how to show them. The terminal
// sink turns colour and bold tags into ANSI escapes on a terminal (unless NO_COLOR is set)
// and strips them elsewhere. Never pass a secret to the log.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string message;
};

class LogCapture;

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Tests: every line written while the returned object lives is kept in it, and the
    // terminal sink is silenced. Captures nest; the newest one still held receives the lines,
    // whatever order they are released in.
    static std::unique_ptr<LogCapture> Capture();

    // Turns rich-text tags into ANSI escapes (ansi = true) or removes them.
    static std::string RenderRichText(std::string_view message, bool ansi);

    // Where the terminal sink writes; stderr by default.
    static void SetTerminalColour(bool on);
};

class LogCapture {
public:
    ~LogCapture();
    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    LogCapture() = default;
    std::vector<LogLine> lines_;
};

}  // namespace engine
