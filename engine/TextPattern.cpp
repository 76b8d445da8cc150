/*
 * Compiles an ICU regular expression once in the constructor, then matches each UTF-8 text by
 * converting it to UTF-16 and resetting the one kept matcher to it. A pattern that fails to
 * compile leaves impl_ null, which the match checks first.
 */
#include "engine/TextPattern.h"

#include <cstdint>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "engine/Log.h"

namespace engine {

// The matcher refers to the pattern, so the pattern is declared first and destroyed after it.
struct TextPattern::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
    std::unique_ptr<icu::RegexMatcher> matcher;
    // The matcher keeps a reference to its input, so the input lives here between calls.
    icu::UnicodeString input;
};

TextPattern::TextPattern(std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    auto impl = std::make_unique<Impl>();
    impl->pattern.reset(icu::RegexPattern::compile(source, 0, where, status));
    // Both steps share one status, so a failure of either lands in the single check below.
    if (U_SUCCESS(status)) impl->matcher.reset(impl->pattern->matcher(status));
    if (U_FAILURE(status)) {
        Log::Error("The text pattern \"" + std::string(pattern) + "\" cannot be compiled: " + u_errorName(status) +
                   " at offset " + std::to_string(where.offset));
        return;
    }
    impl_ = std::move(impl);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
TextPattern::~TextPattern() = default;

bool TextPattern::MatchesWhole(std::string_view utf8) const {
    // ICU's lengths are 32-bit.
    if (!impl_ || utf8.size() > static_cast<size_t>(INT32_MAX)) return false;
    impl_->input = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Resetting also forgets the previous match; it has to follow the assignment, since the
    // matcher reads this string in place.
    impl_->matcher->reset(impl_->input);
    UErrorCode status = U_ZERO_ERROR;
    const bool whole = impl_->matcher->matches(status);
    return U_SUCCESS(status) && whole;
}

}  // namespace engine
