#pragma once
// Packed text, the form every bulky text of the report service travels in: a zlib stream
// written as hexadecimal digits, two per byte. Text is Windows-1252 bytes; lists are lines
// ending in CR LF.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::remote {

// No packed text of the service inflates past this: a catalogue or run list of this size
// would already be far beyond any real archive.
inline constexpr std::size_t kMaxUnpackedTextBytes = std::size_t{32} * 1024 * 1024;

// Deflated (level 9) and written as upper-case hex digits.
std::string packText(std::string_view text);

// Either case of hex digits; pairs are read up to the first that is not two hex digits.
// Anything that fails (no zlib stream, a damaged one, more than `maxBytes` inflated) gives
// an empty text, with nothing reported.
std::string unpackText(std::string_view packed, std::size_t maxBytes = kMaxUnpackedTextBytes);

// Lines of a CR LF list (a lone LF also ends a line); the empty text is no line, and a last
// line without an ending still counts.
std::vector<std::string> splitLines(std::string_view text);
// Each line followed by CR LF.
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace vellumark::remote
