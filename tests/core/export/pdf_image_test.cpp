/*
 * Checks how a logo becomes an RGB image for the PDF: its picture is stretched to the logo's size
 * and blended over white, a missing or short picture gives plain white, and very large sides are
 * clamped. The size reported by logoSampleBytes is compared with what rasteriseLogo produces.
 */
#include "core/export/pdf_image.h"

#include <gtest/gtest.h>

namespace vellumark::exporting {
namespace {

// Packs each value as four bytes from the highest, so 0xFF0000FF is R 255, G 0, B 0, A 255.
std::string rgbaOf(std::initializer_list<unsigned> pixels) {
    std::string out;
    for (unsigned p : pixels) {
        out += static_cast<char>(p >> 24);
        out += static_cast<char>((p >> 16) & 0xFF);
        out += static_cast<char>((p >> 8) & 0xFF);
        out += static_cast<char>(p & 0xFF);
    }
    return out;
}

TEST(PdfImage, PictureIsStretchedAndBlendedOverWhite) {
    // A 2 by 1 picture stretched to 4 by 1 covers two output pixels per source pixel.
    render::Logo logo{0, 0, 4, 1, render::Image{2, 1, rgbaOf({0xFF0000FF, 0x00000000})}};
    RgbImage image = rasteriseLogo(logo);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 1);
    // Opaque red twice, then the transparent pixel shows white twice.
    EXPECT_EQ(image.samples, std::string("\xFF\x00\x00\xFF\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF", 12));

    // Alpha 0x80 over white gives 255 * (255 - 128) / 255 = 127, so each channel is 0x7F.
    logo.Picture = render::Image{1, 1, rgbaOf({0x00000080})};  // half-transparent black
    EXPECT_EQ(rasteriseLogo(logo).samples.substr(0, 3), std::string("\x7F\x7F\x7F", 3));
}

TEST(PdfImage, MissingOrInconsistentPicturesGiveWhite) {
    // A 3 by 3 picture needs 36 bytes, so 8 bytes count as inconsistent.
    const render::Logo cases[] = {
        {0, 0, 2, 2, std::nullopt},
        {0, 0, 2, 2, render::Image{3, 3, std::string(8, '\0')}},  // data shorter than its size
    };
    for (const render::Logo& logo : cases) {
        RgbImage image = rasteriseLogo(logo);
        EXPECT_EQ(image.samples, std::string(2 * 2 * 3, '\xFF'));
    }
    // A logo without area still makes a valid one-pixel image.
    RgbImage tiny = rasteriseLogo({0, 0, 0, -5, render::Image{1, 1, rgbaOf({0x000000FF})}});
    // Width 0 and height -5 are raised to one pixel; the opaque black pixel gives three zero
    // bytes.
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);
    EXPECT_EQ(tiny.samples, std::string(3, '\0'));
}

TEST(PdfImage, LogoSidesStayWithinTheBoundFormsKeep) {
    const render::Logo huge{0, 0, 100'000, 70'000, render::Image{1, 1, rgbaOf({0x000000FF})}};
    // Both sides are clamped to 4096, so the byte count is 4096 * 4096 * 3 whatever the aspect.
    EXPECT_EQ(logoSampleBytes(huge), std::size_t{4096} * 4096 * 3);
    RgbImage image = rasteriseLogo(huge);
    EXPECT_EQ(image.width, 4096);
    EXPECT_EQ(image.height, 4096);
    EXPECT_EQ(image.samples.size(), logoSampleBytes(huge));
}

}  // namespace
}  // namespace vellumark::exporting
