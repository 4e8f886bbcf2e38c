#pragma once
// PNG files of drawings, for exporting them: 8-bit RGB, with the drawing's transparent colour
// (white on a fresh overlay) marked transparent, so the picture can be laid over a page.
#include <string>

#include "core/annotations/bitmap.h"

namespace vellumark::annotations {

// The whole file; `bitmap` must hold width x height pixels (an empty bitmap gives a 0 x 0
// header that readers refuse, so callers pass real drawings only).
std::string encodePng(const Bitmap& bitmap);

}  // namespace vellumark::annotations
