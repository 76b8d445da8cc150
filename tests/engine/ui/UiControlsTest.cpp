/*
 * Exercises the UI controls: hit testing, buttons, toggles, scrolling, vertical layout and rich
 * text. Tests place boxes on the fixture's canvas, feed touches to the runtime's input and run
 * frames, and then read the controls or the events their listeners recorded. A box given no offset
 * is centred on (540, 960), so touches there land on it. Queued touches take effect when a frame
 * runs, while Click, the scroll setters and RebuildLayoutNow are checked with no frame in between.
 * The rich text test needs no runtime.
 */
#include <gtest/gtest.h>

#include "engine/ui/AnimationController.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParamTween.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiHitTest.h"
#include "engine/ui/VerticalLayout.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

class UiControlsTest : public velunor_test::UiTest {
protected:
    Button* MakeButton(Object* parent, const char* name, Vec2 size, Vec2 at = {}) {
        return Box(parent, name, size, at)->GetObject().Add<Button>();
    }
};

TEST_F(UiControlsTest, HitTestFindsTheTopmostInteractableControl) {
    Button* below = MakeButton(canvasObject, "Below", {400, 400});
    Button* above = MakeButton(canvasObject, "Above", {100, 100});   // later sibling: drawn on top
    // The second point is 150 from the centre: inside the 400-wide button, which reaches 200, and
    // outside the 100-wide one, which reaches 50.
    const Vec2 centre{540, 960}, edge{540 + 150, 960};
    EXPECT_EQ(UiHitTest::Find(runtime->GetScenes(), centre), above);
    EXPECT_EQ(UiHitTest::Find(runtime->GetScenes(), edge), below);
    EXPECT_EQ(UiHitTest::Find(runtime->GetScenes(), {10, 10}), nullptr);

    struct Case { const char* what; std::function<void()> block, unblock; };
    // Shared by the last two cases: the fourth creates the group and the fifth enables the same
    // one again, so their order matters.
    CanvasGroup* group = nullptr;
    const Case cases[] = {
        {"not interactable", [&] { above->interactable = false; }, [&] { above->interactable = true; }},
        {"inactive", [&] { above->GetObject().Deactivate(); }, [&] { above->GetObject().Activate(); }},
        {"disabled", [&] { above->SetEnabled(false); }, [&] { above->SetEnabled(true); }},
        {"group not interactable", [&] { group = above->GetObject().Add<CanvasGroup>(); group->interactable = false; },
         [&] { group->SetEnabled(false); }},
        {"group lets touches through",
         [&] { group->SetEnabled(true); group->interactable = true; group->blocksTouches = false; },
         [&] { group->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        c.block();
        EXPECT_EQ(UiHitTest::Find(runtime->GetScenes(), centre), below) << c.what;
        c.unblock();
        EXPECT_EQ(UiHitTest::Find(runtime->GetScenes(), centre), above) << "after " << c.what;
    }
    // A cover that catches touches hides both; a higher canvas wins over this one.
    Box(canvasObject, "Cover", {2000, 2000})->GetObject().Add<Image>()->catchesTouches = true;
    EXPECT_EQ(UiHitTest::Find(runtime->GetScenes(), centre), nullptr);
    Object* top = scene->CreateRoot("Top");
    top->Add<Canvas>()->sortOrder = 1;
    top->Add<UiRect>();
    Button* onTop = MakeButton(top, "OnTop", {50, 50});
    EXPECT_EQ(UiHitTest::Find(runtime->GetScenes(), centre), onTop);
}

TEST_F(UiControlsTest, TapsClickWithTheirCountAndDragsDoNot) {
    Button* button = MakeButton(canvasObject, "Button", {200, 100});
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    Tap({540, 960}, 2);
    // A tap with a count of 2 is still one click; the count is only passed on in lastTapCount.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->lastTapCount, 2);
    // Released elsewhere: no click.
    runtime->GetInput().Queue({.id = 0, .position = {540, 960}, .phase = TouchPhase::Began});
    runtime->Frame();
    runtime->GetInput().Queue({.id = 0, .position = {10, 10}, .phase = TouchPhase::Ended});
    runtime->Frame();
    EXPECT_EQ(clicks, 1);
    // A listener whose owner is gone is skipped; a throwing one is logged and the rest run.
    Object* owner = scene->CreateRoot("Owner");
    // Tied to the owner's id. If it still ran after the owner is destroyed, clicks would be 102
    // and not 2.
    button->onClick.Add(owner->Id(), [&] { clicks += 100; });
    button->onClick.Add([]() { throw std::runtime_error("boom"); });
    runtime->DestroyNow(owner);
    button->Click();
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "boom"));
}

namespace {

// Named methods for tweens: one that throws what is not a std::exception, one that counts.
class Methods : public Component {
public:
    // The component keeps only the pointer, so the counter must live as long as tweens can call
    // Count.
    explicit Methods(int* count) {
        RegisterMethod("Throw", [](const MethodArg&) { throw 7; });
        RegisterMethod("Count", [count](const MethodArg&) { ++*count; });
    }
};

}  // namespace

TEST_F(UiControlsTest, AThrowFromUiCallbacksIsLoggedAndWhatFollowsStillRuns) {
    struct Case {
        const char* name;
        const char* context;  // what the logged error names
        // Sets up a throwing callback and, after it, one that raises `followers`; then runs it.
        std::function<void(int& followers)> run;
    };
    const Case cases[] = {
        {"a button's listener", "UI listener",
         [this](int& followers) {
             Button* button = MakeButton(canvasObject, "Button", {200, 100});
             button->onClick.Add([] { throw 7; });
             button->onClick.Add([&followers] { ++followers; });
             Tap({540, 960});
         }},
        {"a table-of-parameters tween's method", "call \"Throw\"",
         [this](int& followers) {
             Object* a = scene->CreateRoot("A");
             Object* b = scene->CreateRoot("B");
             a->Add<Methods>(&followers);
             b->Add<Methods>(&followers);
             ParamTween::Value(*a, Params("from", 0, "to", 1, "time", 0, "oncomplete", "Throw"));
             ParamTween::Value(*b, Params("from", 0, "to", 1, "time", 0, "oncomplete", "Count"));
             runtime->RunFrames(3);
             EXPECT_EQ(ParamTween::Count(), 0u) << "the failed tween is over too";
         }},
        {"an animation state", "animation state \"Broken\"",
         [this](int& followers) {
             auto* anim = scene->CreateRoot("Animated")->Add<AnimationController>();
             anim->AddState(AnimationState::Callback("Broken", 0, [](Object&) { throw 7; }));
             anim->AddState(AnimationState::Callback("Next", 0, [&followers](Object&) { ++followers; }));
             // No frame runs in this case, so a state of length 0 has to make its callback inside
             // Play; the throw must stop there and leave the controller able to play Next.
             EXPECT_NO_THROW(anim->Play("Broken"));
             anim->Play("Next");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise an error logged by an earlier case could satisfy the checks below.
        log->Clear();
        int followers = 0;
        c.run(followers);
        EXPECT_EQ(followers, 1);
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.context)) << "the error names where it came from";
        EXPECT_TRUE(log->Contains(LogLevel::Error, "not a std::exception"));
    }
}

TEST_F(UiControlsTest, ToggleNotifiesOnlyOnChangeAndNotWhenSetQuietly) {
    auto* toggle = Box(canvasObject, "Toggle", {100, 100})->GetObject().Add<Toggle>();
    std::vector<bool> heard;
    toggle->onValueChanged.Add([&](bool on) { heard.push_back(on); });
    // The quiet set turns it on unheard, SetIsOn(true) then changes nothing, and the tap turns it
    // off, which leaves one notification: false.
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle->IsOn());
    toggle->SetIsOn(true);
    Tap({540, 960});
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(heard, (std::vector<bool>{false}));
}

// A view 500 high over content 1500 high, which leaves 1000 units of travel; the normalised
// positions in these tests are fractions of that.
class ScrollViewTest : public velunor_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        UiRect* viewRect = Box(canvasObject, "Scroll", {400, 500});
        view = viewRect->GetObject().Add<ScrollView>();
        contentRect = Box(&viewRect->GetObject(), "Content", {});
        // Anchors and pivot at the top edge, stretched over the view's width: an anchored y of 0
        // lines up both tops, and a larger y moves the content up to show what is lower down.
        contentRect->anchorMin = {0, 1};
        contentRect->anchorMax = {1, 1};
        contentRect->pivot = {0.5f, 1};
        contentRect->sizeDelta = {0, 1500};
        contentRect->SetAnchoredPosition({0, 0});
        view->content = contentRect;
        view->onValueChanged.Add([&](Vec2 p) { heard.push_back(p.y); });
    }
    // Moves touch 1 from the centre by dy in four equal frames; -100 goes from 960 to 860 in steps
    // of 25. Without release the touch stays down, so a caller that wants it let go must queue the
    // Ended phase itself.
    void Drag(float dy, bool release) {
        Vec2 at{540, 960};
        runtime->GetInput().Queue({.id = 1, .position = at, .phase = TouchPhase::Began});
        runtime->Frame();
        for (int i = 0; i < 4; ++i) {
            at.y += dy / 4;
            runtime->GetInput().Queue({.id = 1, .position = at, .delta = {0, dy / 4}, .phase = TouchPhase::Moved});
            runtime->Frame();
        }
        if (!release) return;
        runtime->GetInput().Queue({.id = 1, .position = at, .phase = TouchPhase::Ended});
        runtime->Frame();
    }
    ScrollView* view = nullptr;
    UiRect* contentRect = nullptr;
    std::vector<float> heard;
};

TEST_F(ScrollViewTest, NormalisedPositionAndOverscrollWhilePulled) {
    EXPECT_NEAR(view->NormalizedPosition().y, 1, 1e-4) << "content starts at its top";
    // The position runs from 1 at the top to 0 at the bottom, so the anchored y is (1 - position)
    // * 1000: 0 gives 1000 and 0.5 gives 500.
    view->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(contentRect->AnchoredPosition().y, 1000, 1e-3) << "the bottom shows";
    view->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(contentRect->AnchoredPosition().y, 500, 1e-3);
    view->SetVerticalNormalizedPosition(1);
    // Pulled down past the top by 100 px: 1 + 100 / 1000 while held.
    Drag(-100, false);
    EXPECT_TRUE(view->IsDragging());
    EXPECT_NEAR(view->NormalizedPosition().y, 1.1f, 1e-4);
    EXPECT_NEAR(heard.back(), 1.1f, 1e-4);
    runtime->GetInput().Queue({.id = 1, .position = {540, 860}, .phase = TouchPhase::Ended});
    runtime->RunFrames(30);
    EXPECT_NEAR(view->NormalizedPosition().y, 1, 1e-4) << "let go, it springs back";
    // Pushed up past the bottom.
    view->SetVerticalNormalizedPosition(0);
    Drag(60, false);
    EXPECT_NEAR(view->NormalizedPosition().y, -0.06f, 1e-4);
}

TEST_F(ScrollViewTest, AButtonInsideScrollsWhenDraggedAndIsClippedToTheViewport) {
    auto* button = Box(&contentRect->GetObject(), "Row", {100, 100})->GetObject().Add<Button>();
    // Anchored at the middle of the content's top edge, so -250 is half the view's height of 500
    // down.
    button->GetObject().Find<UiRect>()->anchorMin = button->GetObject().Find<UiRect>()->anchorMax = {0.5f, 1};
    button->GetObject().Find<UiRect>()->SetAnchoredPosition({0, -250});   // at the view's centre
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    // The row follows the finger from 960 to 910, so the release still lands on it; the click is
    // withheld because of the drag.
    Drag(-50, true);
    EXPECT_EQ(clicks, 0) << "a drag is not a click";
    // Lets the content spring back, so that the row is under the tap again.
    runtime->RunFrames(30);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    view->SetVerticalNormalizedPosition(0);   // the row is scrolled up out of the viewport
    const UiBox row = button->GetObject().Find<UiRect>()->WorldRect();
    const Vec2 rowCentre{row.x + row.width / 2, row.y + row.height / 2};
    // The content moved up by 1000, so the row's centre is at 1960 and the view's top edge at 960
    // + 250 = 1210.
    ASSERT_GT(rowCentre.y, view->Viewport()->WorldRect().YMax());
    EXPECT_EQ(UiHitTest::Find(runtime->GetScenes(), rowCentre), nullptr);
}

TEST_F(UiControlsTest, VerticalLayoutStacksRowsAndFitsAtOnce) {
    UiRect* list = Box(canvasObject, "List", {300, 10});
    // With the pivot at the top, the list keeps its top edge and grows downwards as its height is
    // fitted.
    list->pivot = {0.5f, 1};
    auto* layout = list->GetObject().Add<VerticalLayout>();
    layout->paddingTop = 10;
    layout->spacing = 5;
    layout->fitHeight = true;
    UiRect* a = Box(&list->GetObject(), "A", {50, 40});
    // An inactive row takes no space and no spacing; counted, its 999 would show in B's position
    // and the list's height.
    UiRect* hidden = Box(&list->GetObject(), "Hidden", {50, 999});
    hidden->GetObject().Deactivate();
    UiRect* b = Box(&list->GetObject(), "B", {50, 1});
    auto* label = b->GetObject().Add<Text>();
    label->fontSize = 20;
    label->text = "<b>um</b> dois";   // one line at 300 units
    RebuildLayoutNow(list->GetObject());
    // The tags take up no width and add no lines, so B is one line of size 20 high, whatever its
    // own height of 1 says.
    const float line = 20 * ApproxTextMeasurer::kLineHeight;
    EXPECT_FLOAT_EQ(a->Size().x, 300);
    EXPECT_FLOAT_EQ(b->Size().y, line);
    const float top = list->WorldRect().YMax();
    EXPECT_NEAR(a->WorldRect().YMax(), top - 10, 1e-3);
    EXPECT_NEAR(b->WorldRect().YMax(), top - 10 - 40 - 5, 1e-3);
    EXPECT_NEAR(list->Size().y, 10 + 40 + 5 + line, 1e-3);
    // Narrower rows wrap the text onto more lines.
    list->sizeDelta.x = 60;
    RebuildLayoutNow(list->GetObject());
    EXPECT_GT(b->Size().y, line * 1.5f);
}

TEST(RichTextTest, TagsBecomeRunsAndUnknownTagsStayText) {
    const auto runs = ParseRichText("a<b>b<i>c</i></b><br><color=red><size=20>d</size></color><x>", 14);
    // The six runs are a, b in bold, c in bold italic, a line break, d in red at size 20, and the
    // unknown tag as text; a closing tag makes no run of its own.
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_TRUE(runs[1].bold && !runs[1].italic);
    EXPECT_TRUE(runs[2].bold && runs[2].italic);
    EXPECT_EQ(runs[3].text, "\n");
    EXPECT_EQ(runs[4].color, Color::FromRgba32(0xFF0000FF));
    EXPECT_EQ(runs[4].size, 20);
    EXPECT_EQ(runs[5].text, "<x>");
    EXPECT_EQ(StripRichText("<color=#00ff00><b>Success</b></color> 1 < 2"), "Success 1 < 2");
    // White space before ">" still makes a tag, as in the welcome alert's "</b >".
    const auto spaced = ParseRichText("A <b> CALVORA </b >, <color=red >a</color\t><size=20 >b<br >", 14);
    ASSERT_EQ(spaced.size(), 6u);
    EXPECT_EQ(spaced[1].text, " CALVORA ");
    EXPECT_TRUE(spaced[1].bold);
    EXPECT_EQ(spaced[2].text, ", ");
    EXPECT_FALSE(spaced[2].bold);
    EXPECT_EQ(spaced[3].color, Color::FromRgba32(0xFF0000FF));
    EXPECT_EQ(spaced[4].text, "b");
    // The colour's closing tag has a tab before ">" and still ends the colour, so b has only the
    // size.
    EXPECT_FALSE(spaced[4].color.has_value());
    EXPECT_EQ(spaced[4].size, 20);
    EXPECT_EQ(spaced[5].text, "\n");
    EXPECT_EQ(StripRichText("<b >x</ b>"), "x</ b>") << "only before the \">\"";
    const Vec2 size = ApproxTextMeasurer().Measure(ParseRichText("ab<br>abcd", 10), 0);
    // The longer line counts: four letters at size 10. The width of 0 does not wrap them, since
    // the height is that of two lines.
    EXPECT_FLOAT_EQ(size.x, 4 * 10 * ApproxTextMeasurer::kAdvance);
    EXPECT_FLOAT_EQ(size.y, 2 * 10 * ApproxTextMeasurer::kLineHeight);
}
