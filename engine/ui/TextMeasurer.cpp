/*
 * Estimates text size without a font, unless a real measurer has been set. Measure walks the runs
 * byte by byte, filling one line at a time, and endLine folds each finished line into the widest
 * width and total height.
 */
#include "engine/ui/TextMeasurer.h"

#include <algorithm>

#include "engine/Utf16.h"

namespace engine {
namespace {
// Not owned: a measurer must outlive its use here, or be replaced first.
const TextMeasurer* g_measurer = nullptr;

// The UTF-16 units of the UTF-8 sequence that starts with this byte.
int UnitsOfLead(unsigned char c) { return c >= 0xF0 ? 2 : 1; }
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

const TextMeasurer& TextMeasurer::Current() {
    static const ApproxTextMeasurer approx;
    return g_measurer != nullptr ? *g_measurer : approx;
}

void TextMeasurer::SetCurrent(const TextMeasurer* measurer) { g_measurer = measurer; }

Vec2 ApproxTextMeasurer::Measure(const std::vector<TextRun>& runs, float wrapWidth) const {
    float widest = 0, height = 0;
    float lineWidth = 0, lineSize = 0;
    float sinceBreak = 0;   // width after the last space of the line
    bool lineHasBreak = false;
    auto endLine = [&] {
        widest = std::max(widest, lineWidth);
        height += lineSize * kLineHeight;
        lineWidth = sinceBreak = 0;
        lineSize = 0;
        lineHasBreak = false;
    };
    bool any = false;
    for (const TextRun& run : runs) {
        any = true;
        // The break's own size counts, so an empty line still has height.
        if (run.text == "\n") { lineSize = std::max(lineSize, run.size); endLine(); continue; }
        const float advance = run.size * (run.bold ? kBoldAdvance : kAdvance);
        for (unsigned char c : run.text) {
            if (IsContinuation(c)) continue;
            if (c == '\n') { lineSize = std::max(lineSize, run.size); endLine(); continue; }
            const float w = advance * static_cast<float>(UnitsOfLead(c));
            lineSize = std::max(lineSize, run.size);
            if (c == ' ') {
                lineWidth += w;
                sinceBreak = 0;
                lineHasBreak = true;
                continue;
            }
            // Without a space on the line there is nowhere to break, so a long word runs past the
            // width. At 5 per letter and width 30, "aaa bbb" overflows at the last b: the first
            // line ends at 15, and 10 is carried over.
            if (wrapWidth > 0 && lineWidth + w > wrapWidth && lineHasBreak) {
                // The word moves to a new line; the trailing space is not counted.
                const float carried = sinceBreak;
                lineWidth -= carried + advance;
                endLine();
                lineWidth = sinceBreak = carried;
                lineSize = run.size;
            }
            lineWidth += w;
            sinceBreak += w;
        }
    }
    if (!any) return {};
    // Closes the last line; after a final line break both are zero, so no empty line is added.
    if (lineWidth > 0 || lineSize > 0) endLine();
    return {widest, height};
}

}  // namespace engine
