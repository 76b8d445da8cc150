#pragma once
// auto* rect = panel->Add<UiRect>();
// rect->anchorMin = {0, 1}; rect->anchorMax = {1, 1}; rect->sizeDelta = {-40, 200};  // a top bar
// rect->SetAnchoredPosition({0, -100}); UiBox box = rect->WorldRect();              // pixels
//
// The rectangle transform of a UI object. Its size and the place of its pivot follow from
// the anchors within the parent's rectangle (the canvas's, at the root). The object's
// localPosition is kept in step: writing localPosition (a tween, SetWorldPosition) moves
// the anchored position, and a change of the parent's size moves the object. A localPosition
// written before the rectangle is first placed is applied at that placement.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

// An axis-aligned box: x, y is the lower left corner.
struct UiBox {
    float x = 0, y = 0, width = 0, height = 0;
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax(); }
};

enum class UiAxis { Horizontal, Vertical };

class UiRect : public Component, public RectPlacement {
public:
    ~UiRect() override;

    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

    Vec2 AnchoredPosition();
    void SetAnchoredPosition(Vec2 position);

    // The rectangle in its own space, relative to the pivot.
    UiBox Rect() const;
    Vec2 Size() const;
    // Sets the size along one axis (or both) keeping the anchors: changes sizeDelta only.
    void SetSizeWithCurrentAnchors(UiAxis axis, float size);
    void SetSize(Vec2 size);
    // The parent's rectangle size in units (the canvas's at the root; zero without either).
    Vec2 ParentSize() const;

    // The local position, refreshed from the anchors; setting it moves the anchored position.
    Vec3 LocalPosition();
    void SetLocalPosition(Vec3 local);
    // The rectangle in screen pixels (rotation is not taken into account).
    UiBox WorldRect() const;

    int SiblingIndex() const { return GetObject().SiblingIndex(); }
    void SetSiblingIndex(int index) { GetObject().SetSiblingIndex(index); }
    void SetAsLastSibling() { GetObject().SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { GetObject().SetSiblingIndex(0); }

    void RefreshPlacement() override;

private:
    // Where the anchors put the pivot when the anchored position is zero, in the parent's space.
    Vec2 AnchorReference() const;

    Vec2 anchored_{};
    Vec3 lastPlaced_{};
    bool placed_ = false;
};

// The rectangle of an object, or null when it has none.
UiRect* RectOf(const Object& object);

}  // namespace engine
