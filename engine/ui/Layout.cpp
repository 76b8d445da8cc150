/*
 * Sizes and places UI rectangles and multiplies opacities up the tree. A vertical layout gathers
 * its active children, settles their widths, then stacks them from the top by height, and can end
 * by fitting its own height. Nested layouts and aspect fitters run during the width pass, because
 * the height pass reads the sizes they leave.
 */
#include <algorithm>

#include "engine/Object.h"
#include "engine/ui/AspectFitter.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/VerticalLayout.h"

namespace engine {

float CanvasGroup::EffectiveAlpha(const Object& object) {
    float alpha = 1;
    // Disabled groups are passed over; enabled groups of 0.5 on the object and on its parent give
    // 0.25.
    for (const Object* o = &object; o != nullptr; o = o->GetParent())
        if (const CanvasGroup* g = o->Find<CanvasGroup>(); g != nullptr && g->IsEnabled()) alpha *= g->alpha;
    return alpha;
}

void AspectFitter::Apply() {
    UiRect* rect = RectOf(GetObject());
    if (rect == nullptr || aspectRatio <= 0) return;
    const Vec2 size = rect->Size();
    switch (mode) {
        case AspectMode::None: break;
        case AspectMode::WidthControlsHeight: rect->SetSizeWithCurrentAnchors(UiAxis::Vertical, size.x / aspectRatio); break;
        case AspectMode::HeightControlsWidth: rect->SetSizeWithCurrentAnchors(UiAxis::Horizontal, size.y * aspectRatio); break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            const Vec2 p = rect->ParentSize();
            if (p.x <= 0 || p.y <= 0) break;
            // For ratio 1 in a 200 by 100 parent the first comparison is true: fitting takes the
            // height and gives 100 by 100, enveloping takes the width and gives 200 by 200.
            const bool widthBound = (p.x / p.y > aspectRatio) == (mode == AspectMode::EnvelopeParent);
            const Vec2 want = widthBound ? Vec2{p.x, p.x / aspectRatio} : Vec2{p.y * aspectRatio, p.y};
            // Centred in the parent, sized by sizeDelta alone.
            rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
            rect->sizeDelta = want;
            rect->SetAnchoredPosition({0, 0});
            break;
        }
    }
}

namespace {

// The order matters: a nested layout that fits its height has already set it in the width pass, a
// fitter derives the height from the width, a text measures itself for the width, and the rest
// keep their height.
float PreferredHeight(Object& child, UiRect& rect) {
    if (const auto* layout = child.Find<VerticalLayout>(); layout != nullptr && layout->IsEnabled() && layout->fitHeight)
        return rect.Size().y;
    if (const auto* fit = child.Find<AspectFitter>();
        fit != nullptr && fit->IsEnabled() && fit->mode == AspectMode::WidthControlsHeight && fit->aspectRatio > 0)
        return rect.Size().x / fit->aspectRatio;
    if (const auto* text = child.Find<Text>(); text != nullptr && text->IsEnabled())
        return text->PreferredHeight(rect.Size().x);
    return rect.Size().y;
}

}  // namespace

void VerticalLayout::Rebuild() {
    UiRect* own = RectOf(GetObject());
    if (own == nullptr) return;
    const float innerWidth = std::max(0.0f, own->Size().x - paddingLeft - paddingRight);
    struct Row { Object* object; UiRect* rect; };
    std::vector<Row> rows;
    for (size_t i = 0; i < GetObject().ChildCount(); ++i) {
        Object* child = GetObject().Child(i);
        if (!child->IsActiveSelf()) continue;
        if (UiRect* r = RectOf(*child)) rows.push_back({child, r});
    }
    // Widths first: a row's height can depend on its width.
    for (const Row& row : rows) {
        UiRect& r = *row.rect;
        // Read before the anchors change, since a stretched rectangle's size depends on them.
        const float w = controlChildWidth ? innerWidth : r.Size().x;
        r.anchorMin = r.anchorMax = {0, 1};
        r.SetSizeWithCurrentAnchors(UiAxis::Horizontal, w);
        if (auto* nested = row.object->Find<VerticalLayout>(); nested != nullptr && nested->IsEnabled()) nested->Rebuild();
        if (auto* fit = row.object->Find<AspectFitter>(); fit != nullptr && fit->IsEnabled()) fit->Apply();
    }
    // The top edge of this rectangle, in the children's parent space, is Rect().YMax().
    float y = paddingTop;
    for (const Row& row : rows) {
        UiRect& r = *row.rect;
        const float h = PreferredHeight(*row.object, r);
        r.SetSizeWithCurrentAnchors(UiAxis::Vertical, h);
        const Vec2 size = r.Size();
        // The anchor is the parent's top left corner and the position is the pivot's: a 100 by 20
        // row with a centred pivot, y = 10 and no left padding lands at (50, -20).
        r.SetAnchoredPosition({paddingLeft + r.pivot.x * size.x, -(y + (1 - r.pivot.y) * size.y)});
        y += h + spacing;
    }
    // The last row added a spacing with nothing after it. Top padding 10, spacing 5 and two rows
    // of 20 give 60, then 55; a bottom padding of 10 makes the height 65.
    if (!rows.empty()) y -= spacing;
    if (fitHeight) own->SetSizeWithCurrentAnchors(UiAxis::Vertical, y + paddingBottom);
}

void RebuildLayoutNow(Object& object) {
    if (auto* layout = object.Find<VerticalLayout>()) layout->Rebuild();
    else if (auto* fit = object.Find<AspectFitter>()) fit->Apply();
}

}  // namespace engine
