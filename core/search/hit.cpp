/*
 * Converts a hit to and from its fixed 16-byte little-endian record.
 */
#include "core/search/hit.h"

namespace vellumark::search {
namespace {

void put32(unsigned char* out, std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    // Example: 0x01020304 is stored as 04 03 02 01. A negative value passes through the unsigned
    // cast and comes back unchanged in get32.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::int32_t get32(const unsigned char* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

}  // namespace

HitRecord encodeHit(const TPesquisa& hit) {
    // Bytes 2 and 3 are never written and stay zero from the value-initialization.
    HitRecord record{};
    record[0] = static_cast<unsigned char>(hit.Campo & 0xFF);
    record[1] = static_cast<unsigned char>(hit.Campo >> 8);
    put32(&record[4], hit.Pagina);
    put32(&record[8], hit.Relativo);
    put32(&record[12], hit.Linha);
    return record;
}

TPesquisa decodeHit(const unsigned char* record) {
    TPesquisa hit;
    hit.Campo = static_cast<char16_t>(record[0] | (record[1] << 8));
    hit.Pagina = get32(record + 4);
    hit.Relativo = get32(record + 8);
    hit.Linha = get32(record + 12);
    return hit;
}

}  // namespace vellumark::search
