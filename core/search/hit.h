#pragma once
// One search hit (`TPesquisa`) and its 16-byte little-endian record in evaluation files:
// the letter of its condition row, then page, RELATIVO and line, each from 1.
#include <array>
#include <cstdint>
#include <vector>

namespace vellumark::search {

struct TPesquisa {
    char16_t Campo = u'A';
    std::int32_t Pagina = 0;
    std::int32_t Relativo = 0;
    std::int32_t Linha = 0;

    bool operator==(const TPesquisa&) const = default;
};

using HitList = std::vector<TPesquisa>;

// A page number that marks the end of an operand's hits.
inline constexpr std::int32_t kNoHitPage = 2147483647;
inline constexpr std::size_t kHitRecordSize = 16;

using HitRecord = std::array<unsigned char, kHitRecordSize>;

HitRecord encodeHit(const TPesquisa& hit);
TPesquisa decodeHit(const unsigned char* record);

// Hit order within a condition: page, then RELATIVO.
inline bool hitBefore(const TPesquisa& a, const TPesquisa& b) {
    return a.Pagina != b.Pagina ? a.Pagina < b.Pagina : a.Relativo < b.Relativo;
}

}  // namespace vellumark::search
