/*
 * Supplies a label's text as styled runs, as plain text and as a measured size.
 */
#include "engine/ui/Text.h"

#include "engine/ui/TextMeasurer.h"

namespace engine {

std::vector<TextRun> Text::Runs() const {
    if (richText) return ParseRichText(text, fontSize);
    // No runs, as ParseRichText gives for empty text, so both modes measure as zero.
    if (text.empty()) return {};
    TextRun run;
    run.text = text;
    run.size = fontSize;
    return {run};
}

std::string Text::PlainText() const { return richText ? StripRichText(text) : text; }

Vec2 Text::PreferredSize(float wrapWidth) const { return TextMeasurer::Current().Measure(Runs(), wrapWidth); }

}  // namespace engine
