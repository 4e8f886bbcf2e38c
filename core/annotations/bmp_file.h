#pragma once
// Windows bitmap files (BMP), the content of a stored drawing. Reading accepts the core (12-byte)
// and info (40-byte and longer) headers, 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed or
// with bit-field masks (each in one run of bits, none overlapping), rows bottom first or top
// first. Every size is checked against the
// file's length before anything is allocated from it.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/annotations/bitmap.h"
#include "core/common/result.h"

namespace vellumark::annotations {

// No picture with more pixels is read or written: a stored drawing inflates to at most
// 9 000 000 bytes, which no 24- or 32-bit page overlay beyond this could fit.
inline constexpr std::size_t kMaxDrawingPixels = 9'000'000;

// A file in the picture's pixel format (14-byte file header, 40-byte info header, the colour
// masks of 16 bits other than 5-5-5, the colour table of 8 bits or less, rows bottom first,
// each padded to 4 bytes), which reads back to the same pixels while the colour table has room
// for them. Refuses an empty picture or one over kMaxDrawingPixels (kInvalidArgument).
common::Result<std::string> encodeBmp(const Bitmap& bitmap);

// kFormat with a short Portuguese reason for anything damaged or unsupported.
common::Result<Bitmap> decodeBmp(std::string_view file);

}  // namespace vellumark::annotations
