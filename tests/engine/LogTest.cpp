/*
 * Checks how rich-text tags are rendered and which capture receives a logged line. The rendering
 * table runs each input twice, once as plain text and once for a terminal, and compares both with
 * the same visible text. Captures behave like a stack: a line goes to the newest one still held,
 * and the last test releases them out of order to show that the rule does not depend on tidy
 * nesting.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"

using engine::Log;

namespace {
// Skips from an escape character to the next 'm'. The inner loop stops on the 'm' and the outer
// ++i steps past it, so "\x1b[32mHi" gives "Hi". An escape without an 'm' swallows the rest of the
// string.
std::string WithoutEscapes(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\x1b') {
            while (i < s.size() && s[i] != 'm') ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}
}  // namespace

TEST(LogTest, RichTextTagsBecomeAnsiOnATerminalAndAreStrippedElsewhere) {
    // A null escape marks input without a styling tag, for which neither a colour code nor a
    // closing reset is expected.
    struct Case { const char* in; const char* plain; const char* escape; };
    const Case cases[] = {
        {"<color=green><b>Success</b></color>", "Success", "\x1b[32m"},
        {"<b>ORIENTATION</b> <color=yellow><b>Portrait</b></color>", "ORIENTATION Portrait", "\x1b[33m"},
        {"a<br>b", "a\nb", nullptr},
        {"1 < 2 and <p> stays", "1 < 2 and <p> stays", nullptr},
        {"<b>unclosed", "unclosed", "\x1b[1m"},
        {"<b >CALVORA </b >", "CALVORA ", "\x1b[1m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Log::RenderRichText(c.in, false), c.plain) << c.in;
        const std::string ansi = Log::RenderRichText(c.in, true);
        EXPECT_EQ(WithoutEscapes(ansi), c.plain) << c.in;
        if (c.escape != nullptr) {
            EXPECT_NE(ansi.find(c.escape), std::string::npos) << c.in;
            // The reset code is four characters long. It is expected even for "<b>unclosed", so a
            // missing closing tag cannot leave the terminal bold.
            EXPECT_EQ(ansi.substr(ansi.size() - 4), "\x1b[0m") << "ends reset: " << c.in;
        }
    }
}

TEST(LogTest, CapturesNestAndKeepTheTagsAndLevels) {
    auto outer = Log::Capture();
    {
        auto inner = Log::Capture();
        Log::Warning("<color=yellow>w</color>");
        EXPECT_TRUE(inner->Contains(engine::LogLevel::Warning, "<color=yellow>w</color>"));
        // The inner capture takes the line alone; the outer one gets no copy of it.
        EXPECT_EQ(outer->Lines().size(), 0u);
    }
    Log::Error("e");
    ASSERT_EQ(outer->Lines().size(), 1u);
    EXPECT_EQ(outer->Lines()[0].level, engine::LogLevel::Error);
}

TEST(LogTest, CapturesReleasedOutOfOrderLeaveTheLinesWithTheOnesStillHeld) {
    auto a = Log::Capture();
    auto b = Log::Capture();
    auto c = Log::Capture();
    b.reset();  // the middle one first
    Log::Info("to c");
    ASSERT_EQ(c->Lines().size(), 1u);
    c.reset();
    Log::Info("to a");
    EXPECT_TRUE(a->Contains("to a"));
    auto d = Log::Capture();
    a.reset();  // the outer one while an inner one lives
    Log::Info("to d");
    EXPECT_TRUE(d->Contains("to d"));
    d.reset();
    // A fresh capture after the shuffled releases shows that nothing stale is left to take its
    // lines.
    auto e = Log::Capture();
    Log::Info("to e");
    EXPECT_EQ(e->Lines().size(), 1u);
}
