/*
 * Reads and writes little-endian integers one byte at a time, so results depend neither on the
 * host's byte order nor on the buffer's alignment. Each read checks its bounds and returns nullopt
 * instead of reading past the end.
 */
#include "core/common/byte_reader.h"

#include <algorithm>

namespace vellumark::common {
namespace {

template <typename T>
std::optional<T> readLE(std::string_view bytes, std::size_t offset) {
    // Testing offset first keeps size - offset from wrapping when the offset lies past the end.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[offset + i]))
                 << (8 * i);
    }
    // Bytes 01 02 00 00 give 513; for int32 a set high bit yields a negative value, so FF FF FF FF
    // gives -1.
    return static_cast<T>(value);
}

template <typename T>
void appendLE(std::string& out, T value) {
    auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
}

}  // namespace

std::optional<std::int32_t> readInt32LE(std::string_view bytes, std::size_t offset) {
    return readLE<std::int32_t>(bytes, offset);
}

std::optional<std::int64_t> readInt64LE(std::string_view bytes, std::size_t offset) {
    return readLE<std::int64_t>(bytes, offset);
}

std::optional<std::uint8_t> readByte(std::string_view bytes, std::size_t offset) {
    return readLE<std::uint8_t>(bytes, offset);
}

std::string readShortString(std::string_view bytes, std::size_t offset, std::size_t fieldWidth) {
    auto length = readByte(bytes, offset);
    if (!length || fieldWidth == 0) return {};
    std::size_t n = std::min<std::size_t>(*length, fieldWidth - 1);
    // This cannot wrap, since readByte proved offset < size. With length 40, width 31 and 10 bytes
    // after the length byte: min(40, 30) = 30, then 10.
    n = std::min(n, bytes.size() - offset - 1);
    return std::string(bytes.substr(offset + 1, n));
}

void appendInt32LE(std::string& out, std::int32_t value) {
    appendLE(out, value);
}
void appendInt64LE(std::string& out, std::int64_t value) {
    appendLE(out, value);
}

}  // namespace vellumark::common
