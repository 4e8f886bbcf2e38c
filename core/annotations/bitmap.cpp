/*
 * Builds an all-kWhite bitmap; negative sizes become 0, and the pixel count is multiplied in
 * size_t so int32 sizes cannot overflow.
 */
#include "core/annotations/bitmap.h"

namespace vellumark::annotations {

Bitmap Bitmap::white(std::int32_t width, std::int32_t height) {
    Bitmap bitmap;
    bitmap.width = width > 0 ? width : 0;
    bitmap.height = height > 0 ? height : 0;
    bitmap.pixels.assign(
        static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height), kWhite);
    return bitmap;
}

}  // namespace vellumark::annotations
