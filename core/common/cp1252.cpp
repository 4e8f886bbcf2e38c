/*
 * Converts between Windows-1252 bytes and UTF-8. Bytes below 0x80 and from 0xA0 up equal their
 * code points; only 0x80..0x9F go through the table. Encoding searches that same table, so a byte
 * decoded and encoded again comes back as itself, undefined bytes included. Decoding never fails;
 * encoding turns anything without a single-byte form into '?'.
 */
#include "core/common/cp1252.h"

#include <array>
#include <cstdint>

namespace vellumark::common {
namespace {

// Code points of 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined,
// which are passed through as the C1 control of the same value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t codePointOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        char32_t mapped = kHighControls[byte - 0x80];
        return mapped != 0 ? mapped : byte;
    }
    return byte;
}

// Three bytes at most suffice, because every code point codePointOf yields is below 0x10000; byte
// 0xE9 gives C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char cp1252Of(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        // The second test maps a C1 control back to an undefined slot, undoing codePointOf's
        // pass-through.
        if (kHighControls[i] == cp || (kHighControls[i] == 0 && cp == 0x80 + i)) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

}  // namespace

std::string cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    // The extra eighth is room for multi-byte characters; append grows the string past it when
    // needed.
    out.reserve(cp1252.size() + cp1252.size() / 8);
    appendCp1252AsUtf8(out, cp1252);
    return out;
}

void appendCp1252AsUtf8(std::string& out, std::string_view cp1252) {
    // Report text is mostly ASCII, which is the same bytes in UTF-8: copied a run at a time.
    std::size_t i = 0;
    while (i < cp1252.size()) {
        std::size_t ascii = i;
        while (ascii < cp1252.size() && static_cast<unsigned char>(cp1252[ascii]) < 0x80) ++ascii;
        // Copies the ASCII run [i, ascii) in one append; the loop then converts the single high
        // byte that stopped it.
        out.append(cp1252, i, ascii - i);
        if (ascii == cp1252.size()) break;
        appendUtf8(out, codePointOf(static_cast<unsigned char>(cp1252[ascii])));
        i = ascii + 1;
    }
}

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        // The count of continuation bytes comes from the lead's high bits: 0xC3 starts with 110,
        // so one follows.
        int extra = lead < 0x80           ? 0
                    : (lead >> 5) == 0x6  ? 1
                    : (lead >> 4) == 0xE  ? 2
                    : (lead >> 3) == 0x1E ? 3
                                          : -1;
        // A bad lead, or one too near the end, yields '?' and advances one byte; its leftover
        // continuation bytes then each fail as leads and give '?' too.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // Keeps the lead's payload bits: for C3 A9 that is 0x03, then (0x03 << 6) | 0x29 = 0xE9,
        // written as byte E9.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(cp1252Of(cp));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace vellumark::common
