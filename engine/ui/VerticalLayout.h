#pragma once
// auto* list = content->Add<VerticalLayout>(); list->spacing = 8; list->fitHeight = true;
// RebuildLayoutNow(*content);   // after adding or resizing rows, before reading positions
//
// Stacks the active children that have rectangles from the top down, in sibling order. A
// child's height is its own unless it can tell a preferred one: a nested layout that fits
// its height, a text (measured at the child's width), or an aspect fitter driven by width.
// Children are anchored to the top left. Rebuilds run after each frame's updates, or at once.
#include "engine/Component.h"

namespace engine {

class Object;

class VerticalLayout : public Component {
public:
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    bool controlChildWidth = true;   // stretch the children to the inner width
    bool fitHeight = false;          // resize this rectangle to the children

    // Rebuilds the nested layouts first, then this one.
    void Rebuild();

protected:
    void OnAfterFrame() override { Rebuild(); }
};

// Rebuilds the layout on the object (and those inside it) at once; nothing without one.
void RebuildLayoutNow(Object& object);

}  // namespace engine
