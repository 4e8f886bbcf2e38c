#pragma once
// Text measurement for laying out pages. Core ships a fixed-pitch implementation; the GUI
// supplies one backed by the real fonts.
#include <string_view>

#include "core/render/page_model.h"

namespace vellumark::render {

class FontMetrics {
  public:
    virtual ~FontMetrics() = default;
    // Width in pixels of `text` (Windows-1252) drawn in `font`.
    virtual int textWidth(const FontSpec& font, std::string_view text) const = 0;
};

// Every character advances 0.6 of the character height, the advance of the common
// fixed-pitch faces; the height comes from the font's height or, failing that, its size.
class FixedPitchFontMetrics final : public FontMetrics {
  public:
    int textWidth(const FontSpec& font, std::string_view text) const override;
};

}  // namespace vellumark::render
