#pragma once
// Vec2 size = TextMeasurer::Current().Measure(ParseRichText(label, 14), 300);
// TextMeasurer::SetCurrent(&fontMeasurer);   // the desktop shell, with the real font
//
// How much room a text takes, in units, wrapped at a width (0: no wrapping). Headless runs use
// an approximate measurer: a fixed advance per UTF-16 unit and a fixed line height.
#include <vector>

#include "engine/Math.h"
#include "engine/ui/RichText.h"

namespace engine {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual Vec2 Measure(const std::vector<TextRun>& runs, float wrapWidth) const = 0;

    // The measurer in use: the approximate one unless another was set (null restores it).
    static const TextMeasurer& Current();
    static void SetCurrent(const TextMeasurer* measurer);
};

class ApproxTextMeasurer : public TextMeasurer {
public:
    static constexpr float kAdvance = 0.5f;      // of the font size, per UTF-16 unit
    static constexpr float kBoldAdvance = 0.55f;
    static constexpr float kLineHeight = 1.2f;   // of the largest size on the line
    Vec2 Measure(const std::vector<TextRun>& runs, float wrapWidth) const override;
};

}  // namespace engine
