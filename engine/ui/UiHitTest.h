#pragma once
// UiControl* hit = UiHitTest::Find(runtime.GetScenes(), touch.position);
// UiHit what = UiHitTest::Probe(runtime.GetScenes(), point);   // also says what covers the point
//
// Which control a screen point (pixels, origin lower left) reaches: the topmost one under it
// in drawing order (canvases by sort order, then the tree depth first, later siblings and
// children above). Inactive objects, disabled components, controls that are not interactable
// and subtrees of a canvas group that is not interactable or does not block touches are
// passed over; a graphic that catches touches hides what lies under it; a scroll view clips
// its descendants to its viewport.
#include "engine/Math.h"

namespace engine {

class Canvas;
class Object;
class SceneManager;
class UiControl;

// What a touch at a point reaches: the object that took it, and its control, which is null
// when a graphic that catches touches took it. Both are null when nothing took it.
struct UiHit {
    Object* object = nullptr;
    UiControl* control = nullptr;
};

class UiHitTest {
public:
    static UiControl* Find(const SceneManager& scenes, Vec2 point) { return Probe(scenes, point).control; }
    static UiControl* FindIn(Canvas& canvas, Vec2 point);
    static UiHit Probe(const SceneManager& scenes, Vec2 point);
};

}  // namespace engine
