#pragma once
// Bounds-checked little-endian reads from a byte buffer: every field of a record file is read
// through this, so a short record can never be read past its end.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellumark::common {

std::optional<std::int32_t> readInt32LE(std::string_view bytes, std::size_t offset);
std::optional<std::int64_t> readInt64LE(std::string_view bytes, std::size_t offset);
std::optional<std::uint8_t> readByte(std::string_view bytes, std::size_t offset);

// A length-prefixed string in a field of `fieldWidth` bytes at `offset`; the length byte is
// clamped to the room the field has (fieldWidth - 1) and to the bytes present.
std::string readShortString(std::string_view bytes, std::size_t offset, std::size_t fieldWidth);

void appendInt32LE(std::string& out, std::int32_t value);
void appendInt64LE(std::string& out, std::int64_t value);

}  // namespace vellumark::common
