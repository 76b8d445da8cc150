/*
 * Finds what lies under a screen point and turns the frame's touches into calls on controls. Probe
 * orders the enabled canvases from the top down and walks their object trees against the drawing
 * order until a control or a catching graphic takes the point. UiInput keeps one Press per touch
 * id from its beginning to its end. A begin or a move asks ControlsOver for the hit and its
 * parents, and Hover turns the difference from the previous set into exits and enters. Controls
 * are held as handles between frames, and one that yields null is passed over.
 */
#include "engine/ui/UiHitTest.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiControl.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiRect.h"

namespace engine {
namespace {

struct Hit {
    // Kept apart from the control, which is null for a graphic too: the walk must stop at a cover
    // instead of going on to what it hides.
    bool found = false;
    UiHit what;   // its control is null when a graphic caught the touch
};

// Walks from the top of the drawing order down: children in reverse, then the object itself.
Hit Walk(Object& o, Vec2 point, std::optional<UiBox> clip, bool interactable) {
    if (!o.IsActiveInTree()) return {};
    if (const auto* group = o.Find<CanvasGroup>(); group != nullptr && group->IsEnabled()) {
        if (!group->blocksTouches) return {};
        // Controls below can no longer be hit, but the walk goes on, because graphics there still
        // catch touches. Once false, it stays false through nested groups.
        interactable = interactable && group->interactable;
    }
    const UiRect* rect = RectOf(o);
    // Applies to the children; the object's own test further down uses the outer clip.
    std::optional<UiBox> inner = clip;
    if (rect != nullptr && o.Find<ScrollView>() != nullptr) {
        const UiBox box = rect->WorldRect();
        if (!clip) inner = box;
        else {
            // The overlap of both boxes: a viewport from x 0 to 100 in a clip from 60 to 200 gives
            // x0 = 60 and a width of 100 - 60 = 40. Boxes that lie apart would give a negative
            // width, hence the cut at 0.
            const float x0 = std::max(box.x, clip->x), y0 = std::max(box.y, clip->y);
            inner = UiBox{x0, y0, std::max(0.0f, std::min(box.XMax(), clip->XMax()) - x0),
                          std::max(0.0f, std::min(box.YMax(), clip->YMax()) - y0)};
        }
    }
    // Children are tried before the object's own rectangle is tested, so a child that sticks out
    // of its parent can still be hit.
    for (size_t i = o.ChildCount(); i-- > 0;) {
        Hit h = Walk(*o.Child(i), point, inner, interactable);
        if (h.found) return h;
    }
    if (rect == nullptr || !rect->WorldRect().Contains(point) || (clip && !clip->Contains(point))) return {};
    // Several components on one object: a control wins over a graphic.
    bool caught = false;
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        Component* c = o.ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* control = dynamic_cast<UiControl*>(c)) {
            if (interactable && control->interactable) return {true, {&o, control}};
        } else if (auto* graphic = dynamic_cast<UiGraphic*>(c); graphic != nullptr && graphic->catchesTouches) {
            caught = true;
        }
    }
    return caught ? Hit{true, {&o, nullptr}} : Hit{};
}

}  // namespace

// Other canvases are not looked at, so one drawn above does not hide the control. Null means
// either nothing or a covering graphic.
UiControl* UiHitTest::FindIn(Canvas& canvas, Vec2 point) { return Walk(canvas.GetObject(), point, std::nullopt, true).what.control; }

UiHit UiHitTest::Probe(const SceneManager& scenes, Vec2 point) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : scenes.FindAll<Canvas>())
        if (c->IsActiveAndEnabled()) canvases.push_back(c);
    // Later (higher sort order) canvases draw on top; equal ones in the order found.
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder > b->sortOrder; });
    // Each run of equal sort orders is reversed. Canvases found as A(0), B(5), C(0) sort to B, A,
    // C and end up as B, C, A.
    std::vector<Canvas*> ordered;
    // Among equal sort orders the later one is on top.
    for (size_t i = 0; i < canvases.size();) {
        size_t j = i;
        while (j < canvases.size() && canvases[j]->sortOrder == canvases[i]->sortOrder) ++j;
        for (size_t k = j; k-- > i;) ordered.push_back(canvases[k]);
        i = j;
    }
    for (Canvas* c : ordered) {
        Hit h = Walk(c->GetObject(), point, std::nullopt, true);
        if (h.found) return h.what;
    }
    return {};
}

namespace {

// The controls a touch at `point` is over: the one hit and those on its parents that take
// touches now, outermost first.
std::vector<Handle<UiControl>> ControlsOver(const SceneManager& scenes, Vec2 point, UiControl*& hit) {
    hit = UiHitTest::Find(scenes, point);
    std::vector<Handle<UiControl>> chain;
    for (Object* o = hit != nullptr ? &hit->GetObject() : nullptr; o != nullptr; o = o->GetParent()) {
        // Components are taken backwards because the whole chain is reversed below, which puts
        // those of one object in their own order again.
        for (size_t i = o->ComponentCount(); i-- > 0;) {
            auto* control = dynamic_cast<UiControl*>(o->ComponentAt(i));
            if (control != nullptr && control->interactable && control->IsActiveAndEnabled()) chain.emplace_back(control);
        }
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

bool Holds(const std::vector<Handle<UiControl>>& list, const Handle<UiControl>& c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

}  // namespace

void UiInput::Hover(Press& press, std::vector<Handle<UiControl>> over, const Touch& touch) {
    // The new set is stored before any handler runs, and the loops use local copies. Going from
    // {panel, button} to {panel, knob} exits the button and enters the knob; the panel hears
    // nothing.
    const std::vector<Handle<UiControl>> before = std::exchange(press.over, over);
    for (size_t i = before.size(); i-- > 0;)
        if (!Holds(over, before[i]))
            if (UiControl* c = before[i].Get()) c->OnPointerExit(touch);
    for (const Handle<UiControl>& h : over)
        if (!Holds(before, h))
            if (UiControl* c = h.Get()) c->OnPointerEnter(touch);
}

void UiInput::OnFrame() {
    const SceneManager& scenes = GetRuntime().GetScenes();
    for (const Touch& t : GetRuntime().GetInput().Touches()) {
        switch (t.phase) {
            case TouchPhase::Began: {
                Press& p = presses_[t.id];
                Hover(p, {}, t);  // a touch that began again without having ended leaves first
                p = Press{};
                p.start = t.position;
                UiControl* hit = nullptr;
                std::vector<Handle<UiControl>> over = ControlsOver(scenes, t.position, hit);
                p.pressed = hit;
                // The control that a drag would move: the hit itself, or a scroll view around it.
                for (Object* o = hit != nullptr ? &hit->GetObject() : nullptr; o != nullptr; o = o->GetParent()) {
                    // Above the hit's own object only a scroll view counts; another kind of
                    // control there is passed over even if it takes drags.
                    UiControl* candidate = o == &hit->GetObject() ? hit : o->Find<ScrollView>();
                    if (candidate != nullptr && candidate->TakesDrags() && candidate->interactable) {
                        p.dragged = candidate;
                        break;
                    }
                }
                // The enters come before the press. The pressed control is then fetched from its
                // handle, as an enter handler has run in between.
                Hover(p, std::move(over), t);
                if (UiControl* pressed = p.pressed.Get()) pressed->OnPress(t);
                break;
            }
            case TouchPhase::Moved:
            case TouchPhase::Stationary: {
                auto it = presses_.find(t.id);
                // A touch with no entry did not begin while this component was listening
                // (disabling clears the entries), so it is ignored until it begins anew.
                if (it == presses_.end()) break;
                Press& p = it->second;
                // A stationary touch keeps its set of controls, even if the layout shifts beneath
                // it.
                if (t.phase == TouchPhase::Moved) {
                    UiControl* hit = nullptr;
                    Hover(p, ControlsOver(scenes, t.position, hit), t);
                }
                UiControl* dragged = p.dragged.Get();
                // With nothing to drag, dragging stays false, so a touch that wanders off and
                // lifts back on its control still clicks.
                if (dragged == nullptr) break;
                if (!p.dragging) {
                    const Vec2 d = t.position - p.start;
                    // Compares squares to spare a root. With a threshold of 10, a move of (6, 7)
                    // gives 85 < 100 and waits; (6, 8) gives 100 and starts the drag.
                    if (d.x * d.x + d.y * d.y < dragThreshold * dragThreshold) break;
                    p.dragging = true;
                    dragged->OnBeginDrag(t);
                }
                // Also sent in the frame the drag begins and for stationary touches. The delta is
                // the touch's own, not the whole way from the start point.
                dragged->OnDrag(t, t.delta);
                break;
            }
            case TouchPhase::Ended:
            case TouchPhase::Canceled: {
                auto it = presses_.find(t.id);
                if (it == presses_.end()) break;
                // The entry leaves the map before handlers run; the rest of the case works on this
                // local copy.
                Press p = std::move(it->second);
                presses_.erase(it);
                UiControl* pressed = p.pressed.Get();
                if (pressed != nullptr) pressed->OnRelease(t);
                // A begun drag rules out the click, even when the dragged control is gone. A
                // canceled touch still gets its release and end of drag, but no click.
                if (p.dragging) {
                    if (UiControl* d = p.dragged.Get()) d->OnEndDrag(t);
                } else if (t.phase == TouchPhase::Ended && (pressed = p.pressed.Get()) != nullptr &&
                           UiHitTest::Find(scenes, t.position) == pressed) {
                    pressed->OnClick(t);
                }
                Hover(p, {}, t);
                break;
            }
        }
    }
}

}  // namespace engine
