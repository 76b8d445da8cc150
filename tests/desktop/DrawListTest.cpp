/*
 * Checks how canvases, images and texts turn into quads, batches and clip boxes, without drawing
 * them. A test puts elements under the fixture's canvas and calls Build, which runs a frame of the
 * runtime and then fills the fixture's one list. That list is reused, so a reference returned by
 * Build shows the newest build and not the one it was taken from. Expected positions are worked
 * out for a screen of 1080 x 1920 with its centre at 540, 960 and y up. Tests with text also hand
 * Build a layout and a glyph atlas made from the same fonts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/FontSet.h"
#include "desktop/GlyphAtlas.h"
#include "desktop/TextLayout.h"
#include "desktop/UiDrawList.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiClip.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Vec2;

class DrawListTest : public velunor_test::UiTest {
protected:
    engine::Image* Solid(engine::Object* parent, const char* name, Vec2 size, Vec2 at = {}) {
        auto* image = Box(parent, name, size, at)->GetObject().Add<engine::Image>();
        return image;
    }
    // The sprite's path gives the image a texture, so it cannot share a batch with the solids.
    engine::Image* Icon(engine::Object* parent, const char* name, Vec2 size, Vec2 at = {}) {
        auto* image = Solid(parent, name, size, at);
        image->sprite.path = "icons/menu.png";
        return image;
    }
    // The frame goes first, so that the list is built from the layout of the elements just added.
    // Without tools there is neither a text layout nor an atlas, which will do for scenes of
    // images alone.
    const desktop::UiDrawList& Build(desktop::TextTools tools = {}) {
        runtime->Frame();
        list.Build(runtime->GetScenes(), runtime->GetResources(), tools);
        return list;
    }
    // The lower left corner of a quad, in pixels.
    Vec2 Corner(size_t quad, int corner = 0) const {
        // Each quad owns four vertices in a row. Corner 0 is the lower left, 1 the lower right and
        // 2 the upper right. `at` throws for a quad that is not there instead of reading past the
        // end.
        const auto& v = list.Vertices().at(quad * 4 + static_cast<size_t>(corner));
        return {v.x, v.y};
    }
    // Open leaves its reason in `error`, which the tests print when no font set comes back.
    bool OpenFonts() {
        fonts = desktop::FontSet::Open(error);
        return fonts != nullptr;
    }
    desktop::UiDrawList list;
    std::unique_ptr<desktop::FontSet> fonts;
    std::string error;
};

TEST_F(DrawListTest, QuadsFollowSiblingOrderAndBatchWhileTheTextureStaysTheSame) {
    Solid(canvasObject, "Back", {1080, 1920});
    Icon(canvasObject, "IconA", {100, 100}, {-200, 0});
    Icon(canvasObject, "IconB", {100, 100}, {200, 0});
    engine::Image* front = Solid(canvasObject, "Front", {300, 300});
    Solid(&front->GetObject(), "Child", {50, 50});
    const auto& l = Build();
    ASSERT_EQ(l.QuadCount(), 5u);
    EXPECT_EQ(Corner(0).x, 0);
    // The left edge is the centre plus the offset less half the width: 540 - 200 - 50 = 290.
    EXPECT_EQ(Corner(1).x, 540 - 200 - 50);
    EXPECT_EQ(Corner(2).x, 540 + 200 - 50);
    EXPECT_EQ(Corner(3).x, 540 - 150);
    EXPECT_EQ(Corner(4).x, 540 - 25) << "a child draws after (over) its parent";
    ASSERT_EQ(l.Batches().size(), 3u) << "solid, the two icons together, then the two solids";
    EXPECT_EQ(l.Batches()[0].texture, nullptr);
    EXPECT_NE(l.Batches()[1].texture, nullptr);
    // A quad takes six indices, so the two icons take 12. The last batch starts at 18, after the
    // back's 6 and those 12.
    EXPECT_EQ(l.Batches()[1].indexCount, 12u);
    EXPECT_EQ(l.Batches()[2].firstIndex, 18u);
    EXPECT_EQ(l.Batches()[2].indexCount, 12u);
}

TEST_F(DrawListTest, CanvasesDrawBySortOrderAndHiddenElementsDrawNothing) {
    Solid(canvasObject, "Lower", {10, 10});
    engine::Object* top = scene->CreateRoot("Overlay");
    // The overlay is created later but sorts lower, so its 20 wide image is quad 0, at 530, and
    // the 10 wide one of the fixture's canvas is quad 1, at 535.
    top->Add<engine::Canvas>()->sortOrder = -1;
    top->Add<engine::UiRect>();
    Solid(top, "Below", {20, 20});
    Solid(canvasObject, "Inactive", {30, 30})->GetObject().Deactivate();
    Solid(canvasObject, "Disabled", {30, 30})->SetEnabled(false);
    Solid(canvasObject, "Clear", {30, 30})->color.a = 0;
    // A fill of 0 on a filled image leaves a bar of no width, so it must add no quad.
    Solid(canvasObject, "Empty", {30, 30})->SetFill(0);
    canvasObject->FindPath("Empty")->Find<engine::Image>()->filled = true;
    const auto& l = Build();
    ASSERT_EQ(l.QuadCount(), 2u);
    EXPECT_EQ(Corner(0).x, 540 - 10) << "the canvas of lower sort order first";
    EXPECT_EQ(Corner(1).x, 540 - 5);
}

TEST_F(DrawListTest, ScrollViewsAndClipsCutTheirDescendantsOnly) {
    engine::UiRect* view = Box(canvasObject, "View", {400, 600}, {0, 0});
    view->GetObject().Add<engine::ScrollView>();
    engine::UiRect* inner = Box(&view->GetObject(), "Inner", {200, 200}, {0, 250});
    inner->GetObject().Add<engine::UiClip>();
    Solid(&inner->GetObject(), "Deep", {1000, 1000});
    Solid(&view->GetObject(), "Content", {1000, 1000});
    Solid(canvasObject, "After", {10, 10});
    const auto& l = Build();
    // All three images are untextured, so it is the clip that splits the batches: Deep is cut by
    // both boxes, Content by the viewport and After by none.
    ASSERT_EQ(l.Batches().size(), 3u);
    const auto& deep = l.Batches()[0].clip;
    ASSERT_TRUE(deep.has_value());
    // The clip's 200 x 200 box at y 250 is cut by the viewport's top edge at 960 + 300.
    EXPECT_FLOAT_EQ(deep->x, 440);
    // The inner box runs from 1110 to 1310 and the viewport ends at 1260, so the common part
    // starts at 1110 and is 150 high.
    EXPECT_FLOAT_EQ(deep->y, 960 + 150);
    EXPECT_FLOAT_EQ(deep->width, 200);
    EXPECT_FLOAT_EQ(deep->height, 150);
    ASSERT_TRUE(l.Batches()[1].clip.has_value());
    EXPECT_FLOAT_EQ(l.Batches()[1].clip->height, 600) << "the scroll view's content: its viewport";
    EXPECT_FALSE(l.Batches()[2].clip.has_value()) << "a sibling after the scroll view is not clipped";
}

TEST_F(DrawListTest, ElementsCarryTheirRotationScaleFillAndGroupOpacity) {
    engine::UiRect* panel = Box(canvasObject, "Panel", {400, 200});
    panel->GetObject().Add<engine::CanvasGroup>()->alpha = 0.5f;
    engine::Image* bar = Solid(&panel->GetObject(), "Bar", {200, 100});
    bar->GetObject().Add<engine::CanvasGroup>()->alpha = 0.5f;
    bar->color = {1, 0, 0, 1};
    bar->filled = true;
    bar->SetFill(0.25f);
    engine::Image* turned = Solid(canvasObject, "Turned", {200, 100});
    // Scale and turn act about the centre. The lower left corner, at -100, -50 from it, doubles to
    // -200, -100, and a quarter turn, x, y to -y, x, brings it to 100, -200: pixel 640, 760.
    turned->GetObject().localRotation = engine::Quat::FromEuler({0, 0, 90});
    turned->GetObject().localScale = {2, 2, 1};
    const auto& l = Build();
    ASSERT_EQ(l.QuadCount(), 2u);
    const auto& v = l.Vertices()[0];
    // 0.5 x 0.5 x 255 = 63.75, which rounds to 64.
    EXPECT_EQ(v.a, 64) << "opacities multiply down the tree";
    EXPECT_EQ(v.r, 255);
    EXPECT_FLOAT_EQ(Corner(0, 1).x - Corner(0, 0).x, 50) << "a quarter of the bar";
    // The texture coordinate stops at the fill as the quad does, so a picture on the bar would be
    // cropped and not squeezed.
    EXPECT_FLOAT_EQ(l.Vertices()[1].u, 0.25f);
    // Turned a quarter anticlockwise and doubled: the lower left corner goes to the lower right.
    EXPECT_NEAR(Corner(1, 0).x, 540 + 100, 1e-3);
    EXPECT_NEAR(Corner(1, 0).y, 960 - 200, 1e-3);
    EXPECT_NEAR(Corner(1, 2).x, 540 - 100, 1e-3);
    EXPECT_NEAR(Corner(1, 2).y, 960 + 200, 1e-3);
}

TEST_F(DrawListTest, TextAndSolidsShareTheGlyphAtlasAndATextureBreaksTheBatch) {
    ASSERT_TRUE(OpenFonts()) << error;
    desktop::TextLayout layout(*fonts);
    desktop::GlyphAtlas atlas(*fonts);
    Solid(canvasObject, "Back", {1080, 1920});
    auto* label = Box(canvasObject, "Label", {600, 100})->GetObject().Add<engine::Text>();
    label->text = "Olá <b>ação</b>";
    label->fontSize = 40;
    auto* raw = Box(canvasObject, "Video", {160, 90})->GetObject().Add<engine::RawImage>();
    raw->texture = std::make_shared<engine::Texture>(engine::Texture::Solid(16, 9, 0x000000FF));
    Solid(canvasObject, "Cover", {10, 10});
    const auto& l = Build({&layout, &atlas});
    ASSERT_EQ(l.Batches().size(), 3u);
    EXPECT_EQ(l.Batches()[0].texture, nullptr);
    // "Olá" gives three glyphs and "ação" four; the tags and the space give none. Solids and
    // glyphs both have a null batch texture, so one batch holds all eight quads.
    EXPECT_EQ(l.Batches()[0].indexCount / 6, 1u + 7u) << "the back and a quad per visible glyph";
    EXPECT_EQ(l.Batches()[1].texture, raw->texture);
    EXPECT_EQ(l.Batches()[2].texture, nullptr);
    EXPECT_GT(atlas.GlyphCount(), 0u);
    // Vertex 4 is the first corner of quad 1, the label's first glyph.
    EXPECT_TRUE(l.Vertices()[4].coverage == 1.0f);
    // The glyphs sit inside the label's centred line.
    for (size_t q = 1; q < 8; ++q) {
        // The label is 600 wide about 540, so it spans 240 to 840.
        EXPECT_GT(Corner(q).x, 240);
        EXPECT_LT(Corner(q, 2).x, 840);
    }
}

// A text field's long text stays in its box with its end in view; other texts run past theirs.
TEST_F(DrawListTest, AFieldsLongTextIsCutAtItsBoxWithItsEndInView) {
    ASSERT_TRUE(OpenFonts()) << error;
    desktop::TextLayout layout(*fonts);
    desktop::GlyphAtlas atlas(*fonts);
    auto* label = Box(canvasObject, "Field", {300, 60})->GetObject().Add<engine::Text>();   // x 390..690, y 930..990
    label->fontSize = 40;
    const struct { bool wrap; const char* text; } cases[] = {
        {false, "maria.eduarda.albuquerque@exemplo.com.br"},
        {true, "um dois três quatro cinco seis sete oito nove dez onze doze"},
    };
    // One label goes through both texts and both settings, so each Build has to follow the change
    // and not reuse the layout before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        label->text = c.text;
        label->wrap = c.wrap;
        for (bool keepEnd : {false, true}) {
            label->keepEndInView = keepEnd;
            const auto& l = Build({&layout, &atlas});
            ASSERT_EQ(l.Batches().size(), 1u);
            // The extremes start far outside the screen, so that the first quad replaces them.
            // They measure whole quads, which the clip does not trim: a cut text still has quads
            // left of 380 though its clip starts at 390.
            float left = 1e9f, right = -1e9f, bottom = 1e9f;
            for (size_t q = 0; q < l.QuadCount(); ++q) {
                left = std::min(left, Corner(q).x);
                right = std::max(right, Corner(q, 2).x);
                bottom = std::min(bottom, Corner(q).y);
            }
            const auto& clip = l.Batches()[0].clip;
            if (!keepEnd) {
                EXPECT_FALSE(clip.has_value());
                // A wrapped text grows downwards past the box's bottom at 930; an unwrapped one
                // runs out on both sides, past 390 and 690.
                EXPECT_TRUE(c.wrap ? bottom < 920 : left < 380 && right > 700) << "runs past its box";
                continue;
            }
            ASSERT_TRUE(clip.has_value());
            EXPECT_FLOAT_EQ(clip->x, 390);
            EXPECT_FLOAT_EQ(clip->y, 930);
            EXPECT_FLOAT_EQ(clip->width, 300);
            EXPECT_FLOAT_EQ(clip->height, 60);
            if (c.wrap) {
                EXPECT_GE(bottom, 922) << "the last line ends at the box's bottom";
                EXPECT_LE(right, 691);
            } else {
                EXPECT_LE(right, 691) << "the line's end at the box's right edge";
                // With the check before it, this holds the end of the line between 670 and 691,
                // next to the box's edge at 690. A text that was cut but still centred would end
                // past 700.
                EXPECT_GT(right, 670);
                EXPECT_LT(left, 380) << "its start is cut off";
            }
        }
    }
}

}  // namespace
