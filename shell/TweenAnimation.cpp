/*
 * Moves or scales a menu panel with the runtime's tweens. A slide runs between the rest position
 * remembered at creation and a point along its direction; when it completes, the callback updates
 * isOpen and, for a panel that is not secondary, tells the menu manager.
 */
#include "shell/TweenAnimation.h"

#include "engine/Runtime.h"
#include "shell/MenuManagment.h"

namespace {
// The menu manager hears the end of every movement that is not a secondary panel's.
void Notify(bool entered) {
    if (MenuManagment* manager = MenuManagment::instance.Get()) manager->OnMenuChange(entered);
}
}  // namespace

void Slide::OnCreated() {
    if (!bannerInfo) screenPosition = GetObject().WorldPosition();
}

void Slide::GoIn() {
    auto& tweens = GetRuntime().GetTweens();
    tweens.StopAll(GetObject());
    // With the default direction, a panel resting at x = 540 starts at x = -4960.
    GetObject().SetWorldPosition(screenPosition + slideDirection * 5500.0f);
    // The tween can outlast the component; a handle then yields null, where a captured this would
    // dangle.
    engine::Handle<Slide> self = this;
    tweens.MoveWorld(GetObject(), screenPosition, SlideInDuration,
                     {.ease = engine::Ease::CubicOut, .onComplete = [self] {
                          Slide* slide = self.Get();
                          if (slide == nullptr) return;
                          slide->isOpen = true;
                          if (!slide->secondaryMenu) Notify(true);
                      }});
}

void Slide::GoOut() {
    GetObject().SetWorldPosition(screenPosition);
    engine::Handle<Slide> self = this;
    GetRuntime().GetTweens().MoveWorld(GetObject(), screenPosition + slideDirection * 1500.0f, SlideOutDuration,
                                 {.ease = engine::Ease::CubicIn, .onComplete = [self] {
                                      Slide* slide = self.Get();
                                      if (slide == nullptr) return;
                                      slide->isOpen = false;
                                      // Deactivated only once the movement is over, so the panel
                                      // stays visible while it slides out.
                                      slide->GetObject().Deactivate();
                                      if (!slide->secondaryMenu) Notify(false);
                                  }});
}

void Slide::BecameInvisible() { GetObject().Deactivate(); }

void Grow::GoIn() {
    GetObject().localScale = {0, 0, 0};
    GetRuntime().GetTweens().ScaleLocal(GetObject(), {1, 1, 1}, duration);
}
