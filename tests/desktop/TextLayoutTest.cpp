/*
 * Checks how rich text becomes lines and glyphs under the fonts' own measures. Lay parses the tags
 * and lays the runs out, where a wrap of 0 sets no width limit, and the tests read sizes, lines
 * and glyphs from the block it returns. Widths are compared with those of other blocks from the
 * same fonts, not with fixed pixels. The last test makes the layout the measurer that engine::Text
 * asks, and then takes it away.
 */
#include <gtest/gtest.h>

#include "desktop/FontSet.h"
#include "desktop/TextLayout.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"

namespace {

using engine::ParseRichText;

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        fonts = desktop::FontSet::Open(error);
        // A fatal failure in SetUp keeps the test's body from running, so the tests use the fonts
        // and the layout without checking them.
        ASSERT_NE(fonts, nullptr) << error;
        layout = std::make_unique<desktop::TextLayout>(*fonts);
    }
    std::shared_ptr<const desktop::TextBlock> Lay(const std::string& rich, float wrap = 0, float size = 40) {
        return layout->Lay(ParseRichText(rich, size), wrap);
    }
    // Declared before the layout, so destroyed after it: the layout is built from a reference to
    // this set.
    std::unique_ptr<desktop::FontSet> fonts;
    std::unique_ptr<desktop::TextLayout> layout;
};

TEST_F(TextLayoutTest, RunsKeepTheirStyleColourAndSize) {
    const float plain = Lay("Calvora")->size.x;
    EXPECT_GT(plain, 0);
    EXPECT_GT(Lay("<b>Calvora</b>")->size.x, plain) << "bold is wider";
    EXPECT_NEAR(Lay("<size=80>Calvora</size>")->size.x, plain * 2, plain * 0.02f) << "shaping scales with the size";
    EXPECT_GT(Lay("<size=80>C</size>alvora")->size.y, Lay("Calvora")->size.y) << "the largest size sets the line";
    const auto coloured = Lay("a<color=#ff0000>b</color>c");
    ASSERT_EQ(coloured->glyphs.size(), 3u);
    // Glyphs are counted without the tags: 0 is a, 1 is b and 2 is c. An empty colour means that
    // no tag set one.
    EXPECT_FALSE(coloured->glyphs[0].color.has_value());
    ASSERT_TRUE(coloured->glyphs[1].color.has_value());
    EXPECT_EQ(coloured->glyphs[1].color->r, 1.0f);
    EXPECT_EQ(coloured->glyphs[1].style, desktop::FontStyle::Regular);
    EXPECT_EQ(Lay("<b><i>x</i></b>")->glyphs[0].style, desktop::FontStyle::BoldItalic);
    for (const auto& g : Lay("ação, você, Olá")->glyphs) EXPECT_NE(g.glyph, 0u) << "Portuguese letters have glyphs";
}

TEST_F(TextLayoutTest, LinesBreakAtTagsNewlinesAndSpacesToTheWidth) {
    const float line = Lay("x")->size.y;
    EXPECT_EQ(Lay("um<br>dois")->lines.size(), 2u);
    // A newline at the very end opens no third line.
    EXPECT_EQ(Lay("um\ndois\n")->lines.size(), 2u);
    EXPECT_NEAR(Lay("um<br><br>dois")->size.y, 3 * line, 0.01f) << "an empty line keeps its height";
    const std::string sentence = "A agência especializada em turismo de luxo lança a nova Velunor";
    const float width = Lay(sentence)->size.x;
    const auto wrapped = Lay(sentence, width / 3);
    ASSERT_GE(wrapped->lines.size(), 3u);
    for (const auto& l : wrapped->lines) EXPECT_LE(l.width, width / 3 + 0.01f);
    EXPECT_NEAR(wrapped->size.y, static_cast<float>(wrapped->lines.size()) * line, 0.01f);
    // The width holds the first word and one pixel more, so the second word has to go to the next
    // line, and the zero-width space is the one place to break.
    EXPECT_EQ(Lay("Velunor.\xE2\x80\x8Bnova", Lay("Velunor.")->size.x + 1)->lines.size(), 2u) << "a zero-width space may break";
    EXPECT_EQ(Lay("Inquebrantavelmente", 10)->lines.size(), 1u) << "a word wider than the line overflows";
    EXPECT_LT(Lay("fim   ", 0)->lines[0].width, Lay("fim   x")->size.x) << "trailing spaces do not count";
    EXPECT_EQ(Lay("")->size.y, 0);
}

TEST_F(TextLayoutTest, AlignmentPlacesEachLineInTheBox) {
    const auto block = Lay("um<br>dois tres");
    const auto& first = block->lines[0];
    const engine::Vec2 box{1000, 500};
    // The first line is the narrower, so its x shows that a line is placed by its own width, while
    // y goes by the height of the whole block.
    const struct { engine::TextAlign align; float x, y; } cases[] = {
        {engine::TextAlign::UpperLeft, 0, 0},
        {engine::TextAlign::MiddleCenter, (1000 - first.width) / 2, (500 - block->size.y) / 2},
        {engine::TextAlign::LowerRight, 1000 - first.width, 500 - block->size.y},
    };
    for (const auto& c : cases) {
        const engine::Vec2 at = desktop::TextLayout::LineOrigin(*block, first, c.align, box);
        EXPECT_FLOAT_EQ(at.x, c.x) << static_cast<int>(c.align);
        EXPECT_FLOAT_EQ(at.y, c.y) << static_cast<int>(c.align);
    }
}

TEST_F(TextLayoutTest, AsTheMeasurerItGivesUiLayoutTheFontsMetrics) {
    engine::Text label;
    label.text = "<b>Bem-vindo</b> ao Velunor";
    label.fontSize = 34;
    // Taken while no layout is set as the measurer, so it is the engine's own estimate.
    const engine::Vec2 approx = label.PreferredSize(0);
    engine::TextMeasurer::SetCurrent(layout.get());
    const engine::Vec2 real = label.PreferredSize(0);
    EXPECT_EQ(real.x, Lay(label.text, 0, 34)->size.x);
    EXPECT_NE(real.x, approx.x);
    // Destroying the layout must also withdraw it as the measurer, or the next text would be
    // measured through a dead pointer.
    layout.reset();
    EXPECT_EQ(label.PreferredSize(0).x, approx.x) << "a layout that goes away stops measuring";
}

}  // namespace
