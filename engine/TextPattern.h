#pragma once
// static const TextPattern code("[A-Z]{3}-[0-9]{4}");   // compiled once
// bool ok = code.MatchesWhole("ABC-2024");                // the whole text, not a part of it
//
// A regular expression in ICU's dialect, matched against UTF-8 text with the default
// options: case-sensitive, "." not matching line ends, "^" and "$" at the ends of the text.
// The pattern is compiled when the object is made; each match reuses one matcher, so a
// pattern kept in a static costs no compilation per call. Text that is not valid UTF-8 is
// read with U+FFFD in place of each bad sequence. Main thread only (the matcher is shared).
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class TextPattern {
public:
    // A pattern ICU refuses logs an error naming it, and then matches nothing.
    explicit TextPattern(std::string_view pattern);
    ~TextPattern();
    TextPattern(const TextPattern&) = delete;
    TextPattern& operator=(const TextPattern&) = delete;

    bool IsValid() const { return impl_ != nullptr; }
    // True when the whole text matches, as if the pattern were anchored at both ends.
    bool MatchesWhole(std::string_view utf8) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
