#pragma once
// The sample data of a logo's image object: the logo's picture stretched over a bitmap of the
// logo's size, as 8-bit red, green, blue samples, rows top-down.
#include <string>

#include "core/render/page_model.h"

namespace vellumark::exporting {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::string samples;  // width * height * 3 bytes
};

// Transparent picture pixels show the white bitmap beneath; a logo without a picture is
// white. Sizes are kept within 1 to kMaxLogoSide pixels.
inline constexpr int kMaxLogoSide = 65535;
RgbImage rasteriseLogo(const render::Logo& logo);

}  // namespace vellumark::exporting
