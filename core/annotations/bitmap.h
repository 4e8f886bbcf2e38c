#pragma once
// A drawing as pixels: what the overlay holds and what a stored drawing decodes to.
#include <array>
#include <cstdint>
#include <vector>

namespace vellumark::annotations {

// 0xRRGGBB; the top byte is unused.
using Rgb = std::uint32_t;
inline constexpr Rgb kWhite = 0xFFFFFF;

// How a picture's BMP file stores its pixels: the one it was read from, the one it is saved
// with. Pixels are always Rgb in memory.
struct PixelFormat {
    std::uint16_t bitsPerPixel = 24;  // 1, 4, 8, 16, 24 or 32
    // The colour table of a depth of 8 bits or less. Colours the table lacks are added while it
    // has room; past that a pixel is saved as its nearest entry, as drawing on such a picture
    // shows it.
    std::vector<Rgb> palette;
    // Red, green and blue bits of a 16-bit pixel.
    std::array<std::uint32_t, 3> masks{0x7C00, 0x03E0, 0x001F};

    bool operator==(const PixelFormat&) const = default;
};

struct Bitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    PixelFormat format;  // a fresh overlay's is 24 bits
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
