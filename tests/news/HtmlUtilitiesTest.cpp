/*
 * Checks the helpers that turn a news item's HTML into plain text, count its words and cut it to a
 * length. The tests are mostly tables of inputs and expected results, run in one loop that prints
 * the failing input. The conversion is tried from three sides: what elements add or drop, how
 * character references decode, and what becomes of tags that fit nowhere. No case depends on one
 * before it.
 */
#include "news/HtmlUtilities.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Utf16.h"
#include "news/HtmlEntities.h"

namespace {

// A paragraph puts its line break before its text, not after it, so the first one leaves a leading
// "\r\n". List items add no break at all, which is why two of them run together as "umdois".
TEST(HtmlUtilitiesTest, ParagraphsBreaksAndWhiteSpace) {
    const struct {
        std::string html, text;
    } cases[] = {
        {"", ""},
        {"<p>Olá</p>", "\r\nOlá"},
        {"<P>Olá</P>", "\r\nOlá"},
        {"<p>one</p>\n<p>two</p>", "\r\none\r\ntwo"},         // the line feed between them is dropped
        {"<p>a<br>b</p>", "\r\na\r\nb"},                        // the break goes where the br is
        {"<p>a<br />\nb</p>", "\r\na\r\n\nb"},                  // a text's own line feed stays
        {"<p> a </p>", "\r\n a "},                              // texts are not trimmed
        {"<p>  \n </p>", "\r\n"},                               // only white space: nothing
        {"plain text", "plain text"},
        {"<ul>\n<li>um</li>\n<li>dois</li>\n</ul>", "umdois"},
        {"<!-- wp:paragraph -->\n<p>x</p>\n<!-- /wp:paragraph -->", "\r\nx"},
        {"<p>a</p><script>var p = '<p>b</p>';</script><style>p { color: red }</style>", "\r\na"},
        {"<svg><style>.x{}</style><script>1</script></svg>ok", "ok"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlUtilities::ConvertToPlainText(c.html), c.text) << c.html;
}

// Decimal and hexadecimal forms must agree: &#xE9; is 14 * 16 + 9 = 233, the same letter as
// &#233;. Zero, a surrogate, a value above U+10FFFF and one too big for 32 bits each become U+FFFD
// instead of failing.
TEST(HtmlUtilitiesTest, CharacterReferencesByTheTableOfHtml4) {
    const struct {
        std::string html, text;
    } cases[] = {
        {"&amp;", "&"},
        {"&#233;", "é"},
        {"&#xE9;", "é"},
        {"&#XE9;", "é"},
        {"&#0233;", "é"},
        {"Caf&eacute; &Eacute;", "Café É"},
        {"&lt;p&gt;", "<p>"},                      // decoded after parsing: no element
        {"&#8220;vá&#8221; &#8211; &hellip;", "\u201Cvá\u201D \u2013 \u2026"},
        {"15&nbsp;°C", "15\u00A0°C"},
        {"&apos;", "&apos;"},                      // not a name of HTML 4
        {"&bogus; &Amp;", "&bogus; &Amp;"},        // names are case-sensitive
        {"&amp &copy", "&amp &copy"},              // no ";": as written
        {"&#; &#x; &#12a;", "&#; &#x; &#12a;"},
        {"&&amp;", "&&"},
        {"&#0; &#xD800; &#x110000; &#99999999999;", "\uFFFD \uFFFD \uFFFD \uFFFD"},
        {"&#x1F30A;", "\U0001F30A"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlUtilities::ConvertToPlainText(c.html), c.text) << c.html;
    EXPECT_EQ(HtmlEntities::Named("thetasym"), U'\u03D1');
    EXPECT_EQ(HtmlEntities::Named("nope"), std::nullopt);
}

TEST(HtmlUtilitiesTest, TagsTheParserIgnoresNeverShowAsText) {
    const struct {
        std::string html, text;
    } cases[] = {
        {"a</span>b", "ab"},
        {"<p>x</form>y</p>", "\r\nxy"},
        {"a</span title='x>y'>b", "ab"},
        {"a<!DOCTYPE html>b", "ab"},
        {"a<html lang=\"pt\">b", "ab"},
        {"a</>b", "ab"},
        {"x</td> &amp; y", "x & y"},
        {"a</p>b", "a\r\nb"},                          // an unmatched </p> is an empty paragraph
        {"<textarea>a</b>c</textarea>", "a</b>c"},     // there the tokenizer reads text as it stands
        {"<title>Oi &amp; tchau</title>", "Oi & tchau"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlUtilities::ConvertToPlainText(c.html), c.text) << c.html;
}

TEST(HtmlUtilitiesTest, CountWordsCountsEveryPiece) {
    const struct {
        // Pieces are split at single spaces and line feeds, and empty pieces count: "a  b" gives
        // "a", "" and "b". A tab or a carriage return does not split, so "\r\n" is "\r" plus an
        // empty piece, 2. Only the empty text gives 0.
        std::string text;
        int words;
    } cases[] = {{"", 0}, {"a", 1}, {"a b", 2}, {"a  b", 3}, {" a", 2}, {"a\nb c", 3}, {"\r\n", 2}, {"a\tb", 1}};
    for (const auto& c : cases) EXPECT_EQ(HtmlUtilities::CountWords(c.text), c.words) << c.text;
}

TEST(HtmlUtilitiesTest, CutCountsUtf16Units) {
    // The limit includes the four units of " ...", so a limit of 8 leaves 4 letters. A text that
    // fits the limit gets no mark.
    EXPECT_EQ(HtmlUtilities::Cut("abcdefghij", 8), "abcd ...");
    EXPECT_EQ(HtmlUtilities::Cut("abcdefghij", 10), "abcdefghij");
    EXPECT_EQ(HtmlUtilities::Cut("abcdefghij", 40), "abcdefghij");
    EXPECT_EQ(HtmlUtilities::Cut("", 4), "");
    EXPECT_EQ(HtmlUtilities::Cut("ãéíõúçâêôà", 8), "ãéíõ ...");   // letters of two bytes are one unit
    // The wave takes two units, the fourth and fifth. Four units would end in its middle, so the
    // cut falls back to three letters and the result is 7 units long.
    const std::string cut = HtmlUtilities::Cut("abc\U0001F30Adefghij", 8);
    EXPECT_EQ(cut, "abc ...") << "the pair is not split";
    EXPECT_TRUE(engine::IsValidUtf8(cut));
}

}  // namespace
