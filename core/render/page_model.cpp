/*
 * Derives pixel sizes for the page model: font heights from point sizes, and page sizes from the
 * paper kind and orientation or from the custom size. Also looks fields up by name.
 */
#include "core/render/page_model.h"

#include <algorithm>
#include <utility>

namespace vellumark::render {

// With 8 points: 768 + 36 = 804, and 804 / 72 = 11; for -8 the half is subtracted, giving -11.
int pixelHeightOfPoints(int points) {
    // Rounded the way the platform's integer scaling rounds: half away from zero.
    long long scaled = static_cast<long long>(points) * kPixelsPerInch;
    long long half = 36;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / 72 : (scaled - half) / 72);
}

FontSpec makeFont(std::string name, int points, int style) {
    FontSpec font;
    font.name = std::move(name);
    font.size = points;
    font.style = style;
    // Stored negative, as a character height.
    font.height = -pixelHeightOfPoints(points);
    return font;
}

// A linear search by exact name; with duplicate names the first field in list order is returned.
const Field* Page::findField(const std::string& name) const {
    auto it =
        std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.Name == name; });
    return it == fields.end() ? nullptr : &*it;
}

// Casting away const is valid here because the object itself is not const.
Field* Page::findField(const std::string& name) {
    return const_cast<Field*>(std::as_const(*this).findField(name));
}

// Letter portrait is 85 * 96 / 10 = 816 by 1056 pixels; A3's width 116 * 96 / 10 truncates to
// 1113.
PixelSize paperPixelSize(PaperKind paper, PageOrientation orientation) {
    // Inches times ten, so that A3's 11.6 stays exact; A4 and A5 are laid out at Letter size.
    int w10 = 85, h10 = 110;
    switch (paper) {
        case PaperKind::dfLetter:
        case PaperKind::dfA4:
        case PaperKind::dfA5:
            break;
        case PaperKind::dfA3:
            w10 = 116;
            h10 = 165;
            break;
        case PaperKind::dfLegal:
        case PaperKind::dfCustomPaper:
            w10 = 85;
            h10 = 140;
            break;
    }
    // Swapping before scaling makes landscape give the same pixels as portrait, exchanged.
    if (orientation == PageOrientation::dfLandscape) std::swap(w10, h10);
    return {w10 * kPixelsPerInch / 10, h10 * kPixelsPerInch / 10};
}

int Page::widthPixels() const {
    // Custom pages use customWidth as stored; all other kinds ignore it.
    if (PaperSize == PaperKind::dfCustomPaper) return customWidth;
    return paperPixelSize(PaperSize, Orientation).width;
}

int Page::heightPixels() const {
    if (PaperSize == PaperKind::dfCustomPaper) return customHeight;
    return paperPixelSize(PaperSize, Orientation).height;
}

}  // namespace vellumark::render
