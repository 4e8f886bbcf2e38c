/*
 * Stretches a logo's RGBA picture over an RGB bitmap of the logo's clamped size by
 * nearest-neighbour sampling, blending each pixel's alpha over white. logoSampleBytes repeats the
 * same clamping, so it gives the byte count rasteriseLogo will allocate without building the
 * bitmap.
 */
#include "core/export/pdf_image.h"

#include <algorithm>

namespace vellumark::exporting {

std::size_t logoSampleBytes(const render::Logo& logo) {
    return static_cast<std::size_t>(std::clamp(logo.Width, 1, kMaxLogoSide)) *
           static_cast<std::size_t>(std::clamp(logo.Height, 1, kMaxLogoSide)) * 3;
}

RgbImage rasteriseLogo(const render::Logo& logo) {
    RgbImage image;
    image.width = std::clamp(logo.Width, 1, kMaxLogoSide);
    image.height = std::clamp(logo.Height, 1, kMaxLogoSide);
    const std::size_t w = static_cast<std::size_t>(image.width);
    const std::size_t h = static_cast<std::size_t>(image.height);
    // The bitmap starts all white and is returned that way when the picture is absent or
    // malformed.
    image.samples.assign(w * h * 3, '\xFF');

    const auto& picture = logo.Picture;
    // A picture whose pixel buffer is not exactly width * height * 4 bytes is rejected, so every
    // index computed below stays inside the buffer.
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->rgba.size() != static_cast<std::size_t>(picture->width) *
                                    static_cast<std::size_t>(picture->height) * 4) {
        return image;
    }
    const std::size_t pw = static_cast<std::size_t>(picture->width);
    const std::size_t ph = static_cast<std::size_t>(picture->height);
    for (std::size_t y = 0; y < h; ++y) {
        // Nearest-neighbour row: with h = 100 and ph = 50, y = 99 reads source row 49; because y <
        // h, sy is always below ph.
        const std::size_t sy = y * ph / h;
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t sx = x * pw / w;
            const auto* px =
                reinterpret_cast<const unsigned char*>(&picture->rgba[(sy * pw + sx) * 4]);
            const unsigned alpha = px[3];
            char* out = &image.samples[(y * w + x) * 3];
            // Alpha 0 gives 255 and alpha 255 gives the source value; the +127 rounds, so black at
            // alpha 128 gives (0 + 32385 + 127) / 255 = 127.
            for (int c = 0; c < 3; ++c) {
                // Blend over white so that transparency shows the bitmap's background.
                out[c] = static_cast<char>((px[c] * alpha + 255u * (255u - alpha) + 127u) / 255u);
            }
        }
    }
    return image;
}

}  // namespace vellumark::exporting
