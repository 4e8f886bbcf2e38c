#pragma once
#include "core/render/font_metrics.h"

namespace vellumark::gui {

// Text widths measured with the fonts the screen really uses.
class QtFontMetrics final : public render::FontMetrics {
  public:
    int textWidth(const render::FontSpec& font, std::string_view text) const override;
};

}  // namespace vellumark::gui
