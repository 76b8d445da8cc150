/*
 * Checks that a pattern has to cover a text from end to end, and that one that fails to compile is
 * logged and matches nothing.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/TextPattern.h"

using engine::TextPattern;

TEST(TextPatternTest, MatchesOnlyTheWholeText) {
    const TextPattern code("[A-Z]{3}-[0-9]{4}");
    ASSERT_TRUE(code.IsValid());
    EXPECT_TRUE(code.MatchesWhole("ABC-2024"));
    // The trailing newline tells a whole match from a search ending in "$", which would accept it.
    for (const char* text : {"xABC-2024", "ABC-2024x", "ABC-2024\n", "abc-2024", ""}) EXPECT_FALSE(code.MatchesWhole(text)) << text;
    // Bytes that are not UTF-8 are read as U+FFFD, which no ASCII class takes.
    EXPECT_FALSE(code.MatchesWhole("ABC-20\xff" "4"));
    EXPECT_TRUE(TextPattern("\\p{L}+").MatchesWhole("ação"));
}

TEST(TextPatternTest, APatternICURefusesIsLoggedAndMatchesNothing) {
    auto capture = engine::Log::Capture();
    const TextPattern broken("([a-z]");
    EXPECT_FALSE(broken.IsValid());
    EXPECT_FALSE(broken.MatchesWhole("a"));
    EXPECT_TRUE(capture->Contains(engine::LogLevel::Error, "([a-z]"));
}
