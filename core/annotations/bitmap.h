#pragma once
// A drawing as pixels: what the overlay holds and what a stored drawing decodes to.
#include <cstdint>
#include <vector>

namespace vellumark::annotations {

// 0xRRGGBB; the top byte is unused.
using Rgb = std::uint32_t;
inline constexpr Rgb kWhite = 0xFFFFFF;

struct Bitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Bits per pixel of the file it came from (informative; pixels are always Rgb).
    std::uint16_t sourceBitsPerPixel = 24;
    // Rows top first, `width` pixels each.
    std::vector<Rgb> pixels;

    // A white bitmap, as a fresh overlay is.
    static Bitmap white(std::int32_t width, std::int32_t height);

    Rgb at(std::int32_t x, std::int32_t y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    Rgb& at(std::int32_t x, std::int32_t y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    // The colour drawn as transparent over the page: the bottom-left pixel's.
    Rgb transparentColour() const { return height > 0 && width > 0 ? at(0, height - 1) : kWhite; }
};

}  // namespace vellumark::annotations
