#pragma once
// show->slides = pictures; show->UpdateMenu();   // back on the first picture
// show->MoveNext();                               // one step: the next picture comes in
//
// The trip view's pictures, one on show at a time. A step moves the picture on show out to
// the side by a screen's width while the next comes in from the other side; steps are atomic
// (one runs at a time, others are ignored) and there is no wrap-around at either end. The
// indicator dots of the trip view show which picture is on show.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class ScrollView;
class UiRect;
}  // namespace engine
class TripMenu;

class SlideShow : public engine::Component {
public:
    engine::Handle<TripMenu> tripMenu;         // indicator images and their two colours
    engine::Handle<engine::ScrollView> scrollText;
    engine::Handle<engine::UiRect> sliderControl;  // the indicator bar, drawn in front
    std::vector<engine::Handle<engine::UiRect>> slides;
    engine::Vec3 slideDirection{0, 0, 0};      // of the last step: (-1, 0, 0) forward
    float slideDuration = 0.45f;

    void UpdateMenu();
    void MoveNext() { MoveIn(currentSlide + 1); }
    void MovePrevious() { MoveIn(currentSlide - 1); }
    void MoveIn(int index);

    int CurrentSlide() const { return currentSlide; }
    bool IsRunning() const { return isRunning; }
    float Width() const { return width; }

protected:
    void OnStarted() override;
    void OnEnabled() override;

private:
    void ColourIndicators(int shown);
    void Arrived(int index, uint64_t step);

    bool isRunning = false;
    int32_t currentSlide = 0;
    float width = 0;  // half the canvas's width in pixels: a step moves by twice this
    engine::Vec3 startPosition{0, 0, 0};
    // Counts the slide sets: a step that completes after UpdateMenu has replaced its slides
    // must not move the new set.
    uint64_t generation_ = 0;
};

// On the slideshow's touch area: a swipe to the left shows the next picture, any other the
// previous one, judged from where the first touch entered and where it left.
class SliderEvent : public engine::Component {
public:
    engine::Handle<SlideShow> show;

    void OnEnter();
    void OnExit();

protected:
    void OnCreated() override;

private:
    engine::Vec3 enterPos{0, 0, 0};
};
