/*
 * Converts between bytes and pairs of hex digits, and inflates the decoded bytes back into plain
 * text.
 */
#include "core/common/packed_text.h"

#include "core/common/zlib_stream.h"

namespace vellumark::common {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string decodeHexBytes(std::string_view hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    // The i + 1 bound drops a trailing odd digit: "4A5" gives the single byte 0x4A.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        int high = hexValue(hex[i]);
        int low = hexValue(hex[i + 1]);
        // A bad pair ends decoding but keeps what came before it: "4AZZ41" gives only 0x4A.
        if (high < 0 || low < 0) break;
        bytes.push_back(static_cast<char>((high << 4) | low));
    }
    return bytes;
}

std::string encodeHexBytes(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        // The high nibble comes first: the byte 0x3C gives "3C".
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0xF]);
    }
    return hex;
}

bool decodeCompressedHex(std::string_view hex, std::string& output) {
    std::string inflated;
    // inflateZlib clears its target and may fill it part way before failing. Decoding into a local
    // string keeps `output` untouched unless the whole stream inflates.
    if (!inflateZlib(decodeHexBytes(hex), inflated)) return false;
    output = std::move(inflated);
    return true;
}

}  // namespace vellumark::common
