#include "engine/Utf16.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr size_t kAll = SIZE_MAX;

TEST(Utf16Test, LengthCountsUtf16Units) {
    const struct {
        std::string text;
        size_t units;
    } cases[] = {
        {"", 0},
        {"Lisboa", 6},
        {"São Tomé", 8},          // precomposed accents: one unit each, two bytes each
        {"e\xCC\x81", 2},         // e + combining acute: two units
        {"😀", 2},                // outside the BMP: a surrogate pair
        {"a😀b", 4},
        {"🇧🇷", 4},               // a flag is two regional indicators
        {"\u200B", 1},            // zero-width space: three bytes, one unit
        {"a\u200Bb", 3},
        {std::string("a\0b", 3), 3},
        {"\xFF", 1},              // ill-formed byte read as U+FFFD
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf16Length(c.text), c.units);
    }
}

TEST(Utf16Test, CutsCountUnitsClampAndNeverSplitAPair) {
    enum Op { Prefix, Suffix, Substring };
    const struct {
        Op op;
        std::string text;
        size_t a, b;
        std::string expected;
    } cases[] = {
        {Prefix, "Olá mundo", 3, 0, "Olá"},
        {Prefix, "Olá", 99, 0, "Olá"},
        {Prefix, "Olá", 0, 0, ""},
        {Prefix, "a😀b", 2, 0, "a"},        // would end inside the pair: the half is dropped
        {Prefix, "a😀b", 3, 0, "a😀"},
        {Prefix, "\u200Bxy", 1, 0, "\u200B"},
        {Prefix, "e\xCC\x81x", 1, 0, "e"},  // units, not perceived characters
        {Suffix, "Lisboa", 3, 0, "boa"},
        {Suffix, "Lisboa", 99, 0, "Lisboa"},
        {Suffix, "café", 1, 0, "é"},
        {Suffix, "a😀", 1, 0, ""},          // would start inside the pair
        {Suffix, "a😀", 2, 0, "😀"},
        {Suffix, "ab\u200B", 2, 0, "b\u200B"},
        {Substring, "Viagem", 2, 3, "age"},
        {Substring, "Viagem", 4, 99, "em"},
        {Substring, "Viagem", 6, 1, ""},
        {Substring, "Viagem", 99, 2, ""},
        {Substring, "Viagem", 1, kAll, "iagem"},   // start + length overflows: clamped
        {Substring, "Viagem", kAll, kAll, ""},
        {Substring, "😀😀", 1, 2, ""},             // both edges inside pairs
        {Substring, "😀😀", 1, 3, "😀"},
        {Substring, "😀😀", 2, 2, "😀"},
        {Substring, "x\u200Bé", 1, 2, "\u200Bé"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.op) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
        const std::string cut = c.op == Prefix   ? Utf16Prefix(c.text, c.a)
                                : c.op == Suffix ? Utf16Suffix(c.text, c.a)
                                                 : Utf16Substring(c.text, c.a, c.b);
        EXPECT_EQ(cut, c.expected);
    }
}

// Every possible cut of a mixed text is valid UTF-8, no longer than asked, and a piece of the input.
TEST(Utf16Test, EveryCutOfMixedTextIsValidAndWithinBounds) {
    const std::string text = "Ré😀\u200B🇧🇷e\xCC\x81!";
    const size_t total = Utf16Length(text);
    ASSERT_EQ(total, 12u);
    for (size_t start = 0; start <= total + 1; ++start) {
        for (size_t length = 0; length <= total + 1; ++length) {
            SCOPED_TRACE(std::to_string(start) + "," + std::to_string(length));
            const std::string cut = Utf16Substring(text, start, length);
            EXPECT_TRUE(IsValidUtf8(cut));
            EXPECT_NE(text.find(cut), std::string::npos);
            EXPECT_LE(Utf16Length(cut), length);
            // Each edge drops at most one half pair.
            EXPECT_GE(Utf16Length(cut) + 2, std::min(length, total - std::min(start, total)));
        }
        const std::string head = Utf16Prefix(text, start), tail = Utf16Suffix(text, start);
        EXPECT_TRUE(IsValidUtf8(head) && IsValidUtf8(tail));
        EXPECT_EQ(text.substr(0, head.size()), head);
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    }
}

TEST(Utf16Test, Utf8Validation) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"Olá, São Tomé", true},
        {"😀\u200B", true},
        {std::string("a\0b", 3), true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last code point
        {"\xC3", false},              // truncated two-byte form
        {"abc\xF0\x9F\x98", false},   // truncated four-byte form at the end
        {"\x80", false},              // stray continuation byte
        {"\xC0\xAF", false},          // overlong "/"
        {"\xE0\x80\xAF", false},      // overlong three-byte form
        {"\xED\xA0\x80", false},      // encoded surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"ok\xFF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    }
}

TEST(Utf16Test, RepairReplacesEachIllFormedSequence) {
    const struct {
        std::string bytes, repaired;
    } cases[] = {
        {"", ""},
        {"Olá 😀", "Olá 😀"},
        {"ok\xFF", "ok\uFFFD"},
        {"\xC3", "\uFFFD"},
        {"abc\xF0\x9F\x98", "abc\uFFFD"},            // a cut four-byte form is one subpart
        {"\xED\xA0\x80x", "\uFFFD\uFFFD\uFFFDx"},  // an encoded surrogate: three
        {"\xC0\xAF", "\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string repaired = RepairUtf8(c.bytes);
        EXPECT_EQ(repaired, c.repaired);
        EXPECT_TRUE(IsValidUtf8(repaired));
        EXPECT_EQ(Utf16Length(repaired), Utf16Length(c.bytes)) << "read as the cuts read it";
    }
}

TEST(Utf16Test, TrimTakesUnicodeWhiteSpaceFromBothEnds) {
    const struct {
        std::string text, trimmed;
    } cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"  Olá mundo \r\n", "Olá mundo"},
        {"\u00A0\u2003x\u3000", "x"},        // no-break, em and ideographic spaces
        {"\u200Bx\u200B", "\u200Bx\u200B"},  // a zero-width space is a format character
        {"\xFF x \xFF", "\xFF x \xFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimWhiteSpace(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace engine
