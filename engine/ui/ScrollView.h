#pragma once
// view->content = contentRect; view->onValueChanged.Add([](Vec2 p) { if (p.y >= 1.002f) Reload(); });
//
// A viewport over larger content that a finger drags. The normalised position is 0..1 on each
// axis (y: 1 at the top, 0 at the bottom; x: 0 at the left) and goes past 0 and 1 while the
// content is pulled beyond its ends; let go, it springs back within `elasticity` seconds or so.
// Content no taller than the viewport reads 1 at rest, more when pulled down, below 0 when
// pushed up. The scroll view also keeps its descendants' touches inside the viewport.
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/Listeners.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/UiControl.h"
#include "engine/ui/UiRect.h"

namespace engine {

class ScrollView : public UiControl {
public:
    Handle<UiRect> content;
    Handle<UiRect> viewport;            // empty: the scroll view's own rectangle
    Handle<ScrollBar> verticalScrollBar;
    bool horizontal = false, vertical = true;
    float elasticity = 0.1f;
    Listeners<Vec2> onValueChanged;

    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 position);
    float VerticalNormalizedPosition() { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }
    bool IsDragging() const { return dragging_; }

    bool TakesDrags() const override { return true; }
    void OnBeginDrag(const Touch&) override { dragging_ = true; }
    void OnDrag(const Touch&, Vec2 deltaUnits) override;
    void OnEndDrag(const Touch&) override { dragging_ = false; }
    // Moves the content by pixels on the screen, within the allowed axes.
    void MoveContent(Vec2 pixels);
    UiRect* Viewport() const;

protected:
    void OnFrame() override;

private:
    void Changed();
    // How far the content lies past its ends, in pixels (zero within them).
    Vec2 Overshoot();
    bool dragging_ = false;
};

}  // namespace engine
