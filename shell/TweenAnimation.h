#pragma once
// panel->tween->GoIn();   // a Slide comes in from the side, a Grow scales up
//
// The motion that opens and closes a menu panel.
#include "engine/Component.h"
#include "engine/Math.h"

class TweenAnimation : public engine::Component {
public:
    bool isOpen = false;         // true once a slide-in has completed, false once a slide-out has
    bool secondaryMenu = false;  // the end of a movement does not notify the menu manager

    virtual void GoIn() {}
    virtual void GoOut() {}
};

// Slides its object in from, and out to, `slideDirection`.
class Slide : public TweenAnimation {
public:
    engine::Vec3 screenPosition{0, 0, 0};
    engine::Vec3 slideDirection{-1, 0, 0};
    float SlideInDuration = 0.75f;
    float SlideOutDuration = 0.75f;
    bool bannerInfo = false;

    void GoIn() override;
    void GoOut() override;

    // A 3D renderer's visibility report: the object deactivates itself when no camera sees
    // it. Screen-overlay panels are never seen by a camera, so sliding never calls this.
    void BecameInvisible();

protected:
    void OnCreated() override;
};

// Scales its object up from nothing each time it is enabled.
class Grow : public TweenAnimation {
public:
    float duration = 0.25f;

    void GoIn() override;

protected:
    void OnEnabled() override { GoIn(); }
};
