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
    if (!bannerInfo) screenPosition = object().WorldPosition();
}

void Slide::GoIn() {
    auto& tweens = runtime().tweens();
    tweens.StopAll(object());
    object().SetWorldPosition(screenPosition + slideDirection * 5500.0f);
    engine::Handle<Slide> self = this;
    tweens.MoveWorld(object(), screenPosition, SlideInDuration,
                     {.ease = engine::Ease::CubicOut, .onComplete = [self] {
                          Slide* slide = self.Get();
                          if (slide == nullptr) return;
                          slide->isOpen = true;
                          if (!slide->secondaryMenu) Notify(true);
                      }});
}

void Slide::GoOut() {
    object().SetWorldPosition(screenPosition);
    engine::Handle<Slide> self = this;
    runtime().tweens().MoveWorld(object(), screenPosition + slideDirection * 1500.0f, SlideOutDuration,
                                 {.ease = engine::Ease::CubicIn, .onComplete = [self] {
                                      Slide* slide = self.Get();
                                      if (slide == nullptr) return;
                                      slide->isOpen = false;
                                      slide->object().Deactivate();
                                      if (!slide->secondaryMenu) Notify(false);
                                  }});
}

void Slide::BecameInvisible() { object().Deactivate(); }

void Grow::GoIn() {
    object().localScale = {0, 0, 0};
    runtime().tweens().ScaleLocal(object(), {1, 1, 1}, duration);
}
