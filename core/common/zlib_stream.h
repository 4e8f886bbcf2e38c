#pragma once
// One complete zlib stream (RFC 1950) in, its bytes out, with a cap on the inflated size so
// that damaged or hostile input can never claim unbounded memory.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace vellumark::common {

// Far above any real page (a line-printer page is a few kilobytes; 513 lines of 1 000
// characters is half a megabyte), far below what would hurt the machine.
inline constexpr std::size_t kMaxInflatedPageBytes = std::size_t{64} * 1024 * 1024;

// Inflates `compressed` into `out` (replaced). On failure `out` is empty and the error message
// is zlib's own text ("data error", "buffer error", ...) or "inflated size over the cap".
Status inflateZlib(std::string_view compressed, std::string& out,
                   std::size_t maxOutput = kMaxInflatedPageBytes);

// Deflates into a zlib stream at `level` (0-9).
std::string deflateZlib(std::string_view data, int level = 9);

}  // namespace vellumark::common
