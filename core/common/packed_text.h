#pragma once
// Packed text: a zlib stream written as hexadecimal digits, two per byte, either case.
#include <string>
#include <string_view>

namespace vellumark::common {

// Decodes (length div 2) bytes, stopping at the first pair that is not two hex digits.
std::string decodeHexBytes(std::string_view hex);

// Hex digits in upper case, two per byte.
std::string encodeHexBytes(std::string_view bytes);

// Decodes the hex text and inflates it into `output`; on any failure `output` is left as it
// was and nothing is reported. Returns whether `output` was replaced.
bool decodeCompressedHex(std::string_view hex, std::string& output);

}  // namespace vellumark::common
