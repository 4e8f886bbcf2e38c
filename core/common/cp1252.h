#pragma once
// Report text is Windows-1252 bytes throughout core; these convert at the edges.
#include <string>
#include <string_view>

namespace vellumark::common {

std::string cp1252ToUtf8(std::string_view cp1252);
// As cp1252ToUtf8, onto the end of `out`.
void appendCp1252AsUtf8(std::string& out, std::string_view cp1252);
// Characters without a Windows-1252 form become '?'. Malformed UTF-8 bytes become '?' too.
std::string utf8ToCp1252(std::string_view utf8);

// Upper case of one Windows-1252 byte, byte for byte so that columns stay where they were.
constexpr char upperCaseCp1252(char c) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) {
        return static_cast<char>(u - 0x20);
    }
    if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 0x10);  // š œ ž
    if (u == 0xFF) return static_cast<char>(0x9F);                                // ÿ
    return c;
}

inline void upperCaseCp1252InPlace(std::string& text) {
    for (char& c : text) c = upperCaseCp1252(c);
}

}  // namespace vellumark::common
