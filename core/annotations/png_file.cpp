/*
 * Writes a drawing as a PNG file: the signature, an IHDR header, a tRNS chunk naming the
 * transparent colour, one IDAT chunk with the zlib-deflated scanlines and an empty IEND.
 * appendChunk frames each chunk as length, type, data and CRC.
 */
#include "core/annotations/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/common/zlib_stream.h"

namespace vellumark::annotations {

namespace {

void appendUint32BE(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void appendChunk(std::string& out, std::string_view type, std::string_view data) {
    appendUint32BE(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.append(type).append(data);
    uLong crc = crc32(0L, Z_NULL, 0);
    // The CRC covers the type and data but not the length, as PNG requires.
    const std::string_view covered(out.data() + typeAt, out.size() - typeAt);
    for (std::size_t done = 0; done < covered.size();) {
        // crc32 takes a uInt length, so the data is fed in slices of at most 2^30 bytes.
        const uInt take = static_cast<uInt>(std::min<std::size_t>(covered.size() - done, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(covered.data() + done), take);
        done += take;
    }
    appendUint32BE(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string encodePng(const Bitmap& bitmap) {
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendUint32BE(header, static_cast<std::uint32_t>(bitmap.width));
    appendUint32BE(header, static_cast<std::uint32_t>(bitmap.height));
    header +=
        std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filter 0, no interlace
    appendChunk(out, "IHDR", header);

    const Rgb transparent = bitmap.transparentColour();
    std::string key;
    // For an RGB image, tRNS holds three 16-bit big-endian samples; with 8-bit depth the high byte
    // of each is zero.
    for (int shift : {16, 8, 0}) {
        key.push_back('\0');
        key.push_back(static_cast<char>((transparent >> shift) & 0xFF));
    }
    appendChunk(out, "tRNS", key);

    std::string raw;
    // Each row is one filter byte plus 3 bytes per pixel, so a letter-page overlay 816 wide gives
    // 1 + 816 x 3 = 2449 bytes per row.
    raw.reserve(static_cast<std::size_t>(bitmap.height) *
                (1 + static_cast<std::size_t>(bitmap.width) * 3));
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        raw.push_back('\0');  // no filter
        for (std::int32_t x = 0; x < bitmap.width; ++x) {
            const Rgb colour = bitmap.at(x, y);
            raw.push_back(static_cast<char>((colour >> 16) & 0xFF));
            raw.push_back(static_cast<char>((colour >> 8) & 0xFF));
            raw.push_back(static_cast<char>(colour & 0xFF));
        }
    }
    appendChunk(out, "IDAT", common::deflateZlib(raw, 6));
    appendChunk(out, "IEND", {});
    return out;
}

}  // namespace vellumark::annotations
