/*
 * Scrolls by moving the content's rectangle against a viewport that stays put. Drags, the spring
 * and SetNormalizedPosition measure in world rectangles, turn the distance into the content's
 * local units, and end in Changed, which updates the scroll bar and then the listeners. Dragging
 * may carry the content past its ends; OnFrame brings it back once the finger is up.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/Runtime.h"

namespace engine {
namespace {
constexpr float kEpsilon = 0.01f;

// The normalised position along one axis from the lower ends and lengths of view and content.
float Normalized(float viewMin, float viewLength, float contentMin, float contentLength) {
    // With a view of 100 at 0 and content of 300, 200 are hidden: a content start of -200 gives 1,
    // a start of 0 gives 0.
    const float hidden = contentLength - viewLength;
    if (hidden > kEpsilon) return (viewMin - contentMin) / hidden;
    if (viewLength <= 0) return 1;
    // Fitting content rests with its top (or left) end at the view's: 1 there.
    const float offset = (viewMin + viewLength) - (contentMin + contentLength);
    // Nothing is hidden to divide by, so the view's length is the unit: in a view of 100, content
    // pulled down by 10 reads 1.1 and pushed up by 10 reads -0.1.
    return offset >= 0 ? 1 + offset / viewLength : offset / viewLength;
}
}  // namespace

UiRect* ScrollView::Viewport() const {
    if (UiRect* v = viewport.Get()) return v;
    // Callers check the result for null, as they do the content.
    return RectOf(GetObject());
}

Vec2 ScrollView::NormalizedPosition() {
    UiRect* c = content.Get();
    UiRect* v = Viewport();
    if (c == nullptr || v == nullptr) return {0, 1};
    const UiBox view = v->WorldRect(), box = c->WorldRect();
    return {Normalized(view.x, view.width, box.x, box.width), Normalized(view.y, view.height, box.y, box.height)};
}

void ScrollView::SetNormalizedPosition(Vec2 target) {
    UiRect* c = content.Get();
    UiRect* v = Viewport();
    if (c == nullptr || v == nullptr) return;
    const UiBox view = v->WorldRect(), box = c->WorldRect();
    Vec2 move{};
    const float hiddenX = box.width - view.width, hiddenY = box.height - view.height;
    // Normalized solved for the content's start; an axis whose content fits is left where it is.
    // The target isn't clamped, so values outside 0..1 place the content past its ends.
    if (hiddenX > kEpsilon) move.x = (view.x - target.x * hiddenX) - box.x;
    if (hiddenY > kEpsilon) move.y = (view.y - target.y * hiddenY) - box.y;
    if (move.x == 0 && move.y == 0) return;
    Object& o = c->GetObject();
    // The move is in world units but the position is relative to the parent, so it is divided by
    // the parent's scale: 10 pixels under a scale of 2 are 5 local units. A zero scale leaves the
    // axis unmoved rather than dividing by zero.
    const Vec3 scale = o.GetParent() != nullptr ? o.GetParent()->LossyScale() : Vec3{1, 1, 1};
    const Vec3 local = c->LocalPosition();
    c->SetLocalPosition({local.x + (scale.x != 0 ? move.x / scale.x : 0), local.y + (scale.y != 0 ? move.y / scale.y : 0),
                         local.z});
    Changed();
}

void ScrollView::MoveContent(Vec2 pixels) {
    UiRect* c = content.Get();
    if (c == nullptr) return;
    if (!horizontal) pixels.x = 0;
    if (!vertical) pixels.y = 0;
    if (pixels.x == 0 && pixels.y == 0) return;
    Object& o = c->GetObject();
    const Vec3 scale = o.GetParent() != nullptr ? o.GetParent()->LossyScale() : Vec3{1, 1, 1};
    const Vec3 local = c->LocalPosition();
    c->SetLocalPosition({local.x + (scale.x != 0 ? pixels.x / scale.x : 0),
                         local.y + (scale.y != 0 ? pixels.y / scale.y : 0), local.z});
    Changed();
}

// Uses the touch's own delta, not the one in units, because MoveContent takes pixels and does the
// scaling itself.
void ScrollView::OnDrag(const Touch& touch, Vec2) { MoveContent(touch.delta); }

// The result is signed so that moving by its negative cures it: content from -210 to 90 in a view
// from 0 to 100 gives -10, and must go up by 10.
Vec2 ScrollView::Overshoot() {
    UiRect* c = content.Get();
    UiRect* v = Viewport();
    if (c == nullptr || v == nullptr) return {};
    const UiBox view = v->WorldRect(), box = c->WorldRect();
    auto axis = [](float viewMin, float viewLen, float min, float len) -> float {
        if (len <= viewLen) return (min + len) - (viewMin + viewLen);  // fitting: rest at the top end
        if (min > viewMin) return min - viewMin;                        // pushed up past the bottom
        if (min + len < viewMin + viewLen) return (min + len) - (viewMin + viewLen);
        return 0;
    };
    // Horizontal content rests at its left end when it fits.
    float x = 0;
    if (box.width <= view.width) x = box.x - view.x;
    else x = axis(view.x, view.width, box.x, box.width);
    return {horizontal ? x : 0, vertical ? axis(view.y, view.height, box.y, box.height) : 0};
}

void ScrollView::OnFrame() {
    if (dragging_) return;
    const Vec2 over = Overshoot();
    if (over.x == 0 && over.y == 0) return;
    // Spring back: most of the way within `elasticity`, snapping once under half a pixel.
    const float dt = static_cast<float>(GetRuntime().GetClock().DeltaTime());
    // Exponential decay makes the speed independent of the frame rate. At elasticity 0.1 and 1/60
    // s, keep is about 0.51, so an overshoot of 20 moves back by about 9.7. Zero elasticity keeps
    // nothing and snaps in one frame.
    const float keep = elasticity > 0 ? std::exp(-4.0f * dt / elasticity) : 0.0f;
    auto step = [&](float o) { return std::fabs(o * keep) < 0.5f ? -o : -o * (1 - keep); };
    MoveContent({over.x != 0 ? step(over.x) : 0, over.y != 0 ? step(over.y) : 0});
}

void ScrollView::Changed() {
    const Vec2 p = NormalizedPosition();
    if (ScrollBar* bar = verticalScrollBar.Get()) {
        UiRect* c = content.Get();
        UiRect* v = Viewport();
        if (c != nullptr && v != nullptr) {
            const float ch = c->WorldRect().height, vh = v->WorldRect().height;
            // A view of 100 over content of 400 gives 0.25; content that fits gives 1.
            bar->size = ch > 0 ? std::clamp(vh / ch, 0.0f, 1.0f) : 1.0f;
        }
        bar->SetValueWithoutNotify(p.y);
    }
    onValueChanged.Invoke(p);
}

}  // namespace engine
