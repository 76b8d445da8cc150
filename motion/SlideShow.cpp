/*
 * Moves between slides with paired tweens, driven by buttons or by SliderEvent's swipes.
 * UpdateMenu has to run after `slides` is replaced, as it resets the index and places the new set.
 * MoveIn then starts a step and sets `isRunning`, which blocks further steps until Arrived, called
 * when the incoming slide's tween completes, commits the new index.
 */
#include "motion/SlideShow.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiRect.h"
#include "shell/MenuManagment.h"
#include "trips/TripMenu.h"

void SlideShow::OnStarted() {
    engine::UiRect* canvas = nullptr;
    if (const MenuManagment* manager = MenuManagment::instance.Get()) canvas = manager->canvasTransform.Get();
    if (canvas == nullptr) canvas = engine::RectOf(*GetObject().Root());
    if (canvas != nullptr) width = canvas->AnchoredPosition().x;
}

void SlideShow::OnEnabled() {
    if (engine::ScrollView* text = scrollText.Get()) text->SetVerticalNormalizedPosition(1);
}

void SlideShow::ColourIndicators(int shown) {
    const TripMenu* view = tripMenu.Get();
    if (view == nullptr) return;
    for (size_t i = 0; i < view->sliderButtonsImagens.size(); ++i)
        if (engine::Image* dot = view->sliderButtonsImagens[i].Get())
            dot->color = static_cast<int>(i) == shown ? view->colorUnSelect : view->colorSelect;
}

void SlideShow::UpdateMenu() {
    currentSlide = 0;
    // A step still moving belonged to the slides that were replaced; its end never comes.
    isRunning = false;
    // A step begun at generation 1 still reports 1 when it completes; the counter is then 2, so
    // Arrived ignores it.
    ++generation_;
    const engine::Vec3 here = GetObject().WorldPosition();
    for (size_t i = 0; i < slides.size(); ++i)
        if (engine::UiRect* slide = slides[i].Get())
            slide->GetObject().SetWorldPosition(i == 0 ? here : engine::Vec3{-10000, 0, 0});
    ColourIndicators(0);
    if (engine::UiRect* bar = sliderControl.Get()) bar->SetAsLastSibling();
}

void SlideShow::MoveIn(int index) {
    if (index == currentSlide || index < 0 || isRunning || index >= static_cast<int>(slides.size())) return;
    engine::UiRect* incoming = slides[static_cast<size_t>(index)].Get();
    if (incoming == nullptr) return;
    if (index > currentSlide) {
        slideDirection = {-1, 0, 0};
        engine::Log::Info("LEFT");
    } else {
        slideDirection = {1, 0, 0};
        engine::Log::Info("RIGHT");
    }
    // The dots change as the step begins, while `currentSlide` keeps the old index until Arrived.
    ColourIndicators(index);
    startPosition = GetObject().WorldPosition();
    isRunning = true;
    engine::Tweens& tweens = GetRuntime().GetTweens();
    engine::Object& next = incoming->GetObject();
    // Needed because Arrived switches off every slide but the one on show.
    next.Activate();
    // With a width of 540 and a step forward (direction -1), the incoming slide starts 1080 to the
    // right of the resting place and the outgoing one ends 1080 to its left.
    next.SetWorldPosition(startPosition - slideDirection * (width * 2));
    if (engine::UiRect* current = slides[static_cast<size_t>(currentSlide)].Get())
        tweens.MoveWorld(current->GetObject(), startPosition + slideDirection * (width * 2), slideDuration);
    tweens.MoveWorld(next, startPosition, slideDuration,
                     {.onComplete = [self = engine::Handle<SlideShow>(this), index, step = generation_] {
                         if (SlideShow* show = self.Get()) show->Arrived(index, step);
                     }});
}

void SlideShow::Arrived(int index, uint64_t step) {
    if (step != generation_) return;
    for (size_t i = 0; i < slides.size(); ++i)
        if (engine::UiRect* slide = slides[i].Get()) slide->GetObject().SetActiveFlag(static_cast<int>(i) == index);
    currentSlide = index;
    isRunning = false;
}

void SliderEvent::OnCreated() {
    // The search begins at this object and climbs, so the nearest SlideShow wins; a handle set
    // beforehand is kept.
    for (engine::Object* o = &GetObject(); o != nullptr && !show; o = o->GetParent()) show = o->Find<SlideShow>();
}

void SliderEvent::OnEnter() {
    const auto& touches = GetRuntime().GetInput().Touches();
    if (touches.empty()) return;
    enterPos = {touches[0].position.x, touches[0].position.y, 0};
}

void SliderEvent::OnExit() {
    const auto& touches = GetRuntime().GetInput().Touches();
    SlideShow* slideshow = show.Get();
    if (touches.empty() || slideshow == nullptr) return;
    // An unchanged x counts as a step back. No range check is needed here, since MoveIn ignores an
    // index of -1 or one past the last slide.
    if (touches[0].position.x < enterPos.x) slideshow->MoveIn(slideshow->CurrentSlide() + 1);
    else slideshow->MoveIn(slideshow->CurrentSlide() - 1);
}
