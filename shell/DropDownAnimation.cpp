/*
 * Slides a panel between a lowered and a raised height and shows the matching arrow hint, and
 * colours a scroll bar by whether there is anything to scroll. DownUpCheck alternates goDown and
 * goUp through the down flag, which OnStarted sets first.
 */
#include "shell/DropDownAnimation.h"

#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollBar.h"

void DropDownAnimation::OnStarted() {
    if (!button) button = GetObject().FindInChildren<engine::Button>();
    // Must be read before goDown starts the slide, because goUp returns to this height.
    startPosY = GetObject().WorldPosition().y;
    goDown();
    down = true;
}

void DropDownAnimation::MoveY(float y) {
    engine::Vec3 to = GetObject().WorldPosition();
    to.y = y;
    GetRuntime().GetTweens().MoveWorld(GetObject(), to, 1.0);
}

void DropDownAnimation::ShowHints(bool showDown) {
    engine::RawImage* downHint = downImg.Get();
    engine::RawImage* upHint = upImg.Get();
    // Both hints are needed; with one missing, neither is changed.
    if (downHint == nullptr || upHint == nullptr) return;
    downHint->GetObject().SetActiveFlag(showDown);
    upHint->GetObject().SetActiveFlag(!showDown);
}

void DropDownAnimation::goDown() {
    // Whole pixels first, as the screen height is an integer.
    MoveY(static_cast<float>(-(GetRuntime().GetScreen().Height() / 7)));
    ShowHints(false);
}

void DropDownAnimation::goUp() {
    MoveY(startPosY);
    ShowHints(true);
}

void DropDownAnimation::DownUpCheck() {
    if (down) goUp();
    else goDown();
    // Flips at once instead of when the slide ends, so a second call during the slide turns the
    // panel back.
    down = !down;
}

void ScrollBarControl::ChangeColorScroll() {
    const engine::ScrollBar* bar = scroll.Get();
    if (bar == nullptr) return;
    // A size of 0.5 picks colour 0 and 1.0 picks colour 1; the small margin lets a size just under
    // 1 from rounding count as full.
    const int pair = bar->size < 0.999f ? 0 : 1;
    if (engine::Image* handle = handleScroll.Get()) handle->color = colorsHandle[pair];
    if (engine::Image* track = bgScroll.Get()) track->color = colorsBGScroll[pair];
}
