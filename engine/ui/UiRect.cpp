#include "engine/ui/UiRect.h"

#include "engine/ui/Canvas.h"

namespace engine {

// The object keeps its rectangle transform at hand; a lookup by type would cost a
// dynamic_cast per component on every layout step.
UiRect* RectOf(const Object& object) { return static_cast<UiRect*>(object.Placement()); }

namespace {
// A canvas is always a root object, so only roots need the look.
const Canvas* CanvasOn(const Object& o) { return o.GetParent() == nullptr ? o.Find<Canvas>() : nullptr; }
}  // namespace

UiRect::~UiRect() {
    // The object may be going too; it is still whole while its components are freed.
    GetObject().ClearPlacement(this);
}

Vec2 UiRect::ParentSize() const {
    if (const Canvas* canvas = CanvasOn(GetObject())) return canvas->SizeInUnits();
    if (GetObject().GetParent() == nullptr) return {};
    const UiRect* parent = RectOf(*GetObject().GetParent());
    return parent != nullptr ? parent->Size() : Vec2{};
}

Vec2 UiRect::Size() const {
    if (const Canvas* canvas = CanvasOn(GetObject())) return canvas->SizeInUnits();
    const Vec2 p = ParentSize();
    return {(anchorMax.x - anchorMin.x) * p.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * p.y + sizeDelta.y};
}

UiBox UiRect::Rect() const {
    const Vec2 s = Size();
    const Vec2 pv = CanvasOn(GetObject()) != nullptr ? Vec2{0.5f, 0.5f} : pivot;
    return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

void UiRect::SetSizeWithCurrentAnchors(UiAxis axis, float size) {
    const Vec2 p = ParentSize();
    if (axis == UiAxis::Horizontal) sizeDelta.x = size - (anchorMax.x - anchorMin.x) * p.x;
    else sizeDelta.y = size - (anchorMax.y - anchorMin.y) * p.y;
}

void UiRect::SetSize(Vec2 size) {
    SetSizeWithCurrentAnchors(UiAxis::Horizontal, size.x);
    SetSizeWithCurrentAnchors(UiAxis::Vertical, size.y);
}

Vec2 UiRect::AnchorReference() const {
    const Object* parent = GetObject().GetParent();
    const UiRect* parentRect = parent != nullptr ? RectOf(*parent) : nullptr;
    if (parentRect == nullptr) return {};
    const UiBox pr = parentRect->Rect();
    const float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
    const float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
    return {pr.x + ax * pr.width, pr.y + ay * pr.height};
}

void UiRect::RefreshPlacement() {
    Object& o = GetObject();
    if (Canvas* canvas = const_cast<Canvas*>(CanvasOn(o))) {
        // The canvas covers the screen: its centre in pixels, scaled from units to pixels. A
        // root has no parent rectangle, so its anchored position is that centre too.
        canvas->Refresh();
        anchored_ = {o.localPosition.x, o.localPosition.y};
        return;
    }
    const Vec2 ref = AnchorReference();
    // A write to localPosition since the last refresh moves the anchored position. Before the
    // first placement an object's position is its zero default unless someone wrote it.
    const Vec3 previous = placed_ ? lastPlaced_ : Vec3{};
    if (!(o.localPosition == previous)) anchored_ = {o.localPosition.x - ref.x, o.localPosition.y - ref.y};
    o.localPosition = {ref.x + anchored_.x, ref.y + anchored_.y, o.localPosition.z};
    lastPlaced_ = o.localPosition;
    placed_ = true;
}

Vec2 UiRect::AnchoredPosition() {
    RefreshPlacement();
    return anchored_;
}

void UiRect::SetAnchoredPosition(Vec2 position) {
    RefreshPlacement();
    anchored_ = position;
    RefreshPlacement();
}

Vec3 UiRect::LocalPosition() {
    RefreshPlacement();
    return GetObject().localPosition;
}

void UiRect::SetLocalPosition(Vec3 local) {
    RefreshPlacement();
    GetObject().localPosition = local;
    RefreshPlacement();
}

UiBox UiRect::WorldRect() const {
    const Vec3 pos = GetObject().WorldPosition();
    const Vec3 scale = GetObject().LossyScale();
    const UiBox r = Rect();
    return {pos.x + r.x * scale.x, pos.y + r.y * scale.y, r.width * scale.x, r.height * scale.y};
}

}  // namespace engine
