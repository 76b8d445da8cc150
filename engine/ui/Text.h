#pragma once
// auto* t = label->Add<Text>(); t->text = "<b>Olá</b>"; float h = t->PreferredHeight(300);
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiGraphic.h"

namespace engine {

// Where the lines sit in the rectangle: vertical place, then horizontal.
enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public UiGraphic {
public:
    std::string text;
    float fontSize = 14;
    bool richText = true;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;        // lines break at the rectangle's width; else only at line breaks
    bool truncate = false;   // lines below the rectangle are left out; else they run past it
    // A text field's text: what runs past the rectangle is cut at its edges, and the end, where
    // typing goes on, stays in view (a long line shows its right end, many lines their last).
    bool keepEndInView = false;

    // The styled runs (one plain run when rich text is off).
    std::vector<TextRun> Runs() const;
    // The text without its tags.
    std::string PlainText() const;
    // The room the text takes, wrapped at the width (0: no wrapping), by the current measurer.
    Vec2 PreferredSize(float wrapWidth) const;
    float PreferredHeight(float wrapWidth) const { return PreferredSize(wrapWidth).y; }
};

}  // namespace engine
