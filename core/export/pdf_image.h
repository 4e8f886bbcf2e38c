#pragma once
// The sample data of a logo's image object: the logo's picture stretched over a bitmap of the
// logo's size, as 8-bit red, green, blue samples, rows top-down.
#include <cstddef>
#include <string>

#include "core/render/form_file.h"
#include "core/render/page_model.h"

namespace vellumark::exporting {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::string samples;  // width * height * 3 bytes
};

// Transparent picture pixels show the white bitmap beneath; a logo without a picture is
// white. Sizes are kept within 1 to kMaxLogoSide pixels, the bound forms keep for pictures
// (the page still places the logo at its own size).
inline constexpr int kMaxLogoSide = render::kMaxPictureSide;
RgbImage rasteriseLogo(const render::Logo& logo);
// The sample bytes rasteriseLogo makes for `logo`.
std::size_t logoSampleBytes(const render::Logo& logo);
// Samples one document rasterises in all, as forms bound their pictures in all.
inline constexpr std::size_t kMaxDocumentLogoBytes = render::kMaxFormPictureBytes;

}  // namespace vellumark::exporting
