#pragma once
// The value of COMENTARIOBIN: a BMP file of the overlay deflated into one zlib stream (RFC 1950,
// 32 KiB window), which any zlib reader inflates. Reading stops at 9 000 000 inflated bytes.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/annotations/bitmap.h"
#include "core/common/result.h"

namespace vellumark::annotations {

inline constexpr std::size_t kMaxInflatedDrawingBytes = 9'000'000;

// The stored bytes of `bitmap`. Refuses (kInvalidArgument) a picture whose BMP would not fit
// the inflate cap, so nothing is stored that could not be read back.
common::Result<std::string> compressDrawing(const Bitmap& bitmap);

// kFormat with a short reason ("data error", "BMP grande demais", ...) for a damaged value.
common::Result<Bitmap> decodeStoredDrawing(std::string_view stored);

}  // namespace vellumark::annotations
