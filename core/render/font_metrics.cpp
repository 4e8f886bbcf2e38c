/*
 * Measures text as fixed-pitch: each character advances 0.6 of the font's pixel height.
 */
#include "core/render/font_metrics.h"

#include <cmath>
#include <cstdlib>

namespace vellumark::render {

int FixedPitchFontMetrics::textWidth(const FontSpec& font, std::string_view text) const {
    double em = font.height != 0 ? std::abs(static_cast<double>(font.height))
                                 : font.size * kPixelsPerInch / 72.0;
    // Example: height -16 and five characters give 16 × 0.6 × 5 = 48 pixels.
    return static_cast<int>(std::lround(em * 0.6 * static_cast<double>(text.size())));
}

}  // namespace vellumark::render
