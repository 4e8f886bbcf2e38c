#pragma once
// Inflated page bytes to page text: blank runs expanded and, for 133-column reports, the
// carriage-control column turned into the blank lines it stands for. Bytes stay Windows-1252.
#include <string>
#include <string_view>

namespace vellumark::store {

struct DecodedPage {
    // Blank runs expanded; carriage-control characters still in place.
    std::string PaginaNormal;
    // `PaginaNormal` after carriage-control conversion (the same text without carriage
    // control, or when the page is asked for as stored).
    std::string PaginaAcertada;

    void clear() {
        PaginaNormal.clear();
        PaginaAcertada.clear();
    }
};

// With `comprimeBrancos`, a byte with the high bit set stands for blanks: 0x80 for 128,
// 0x81..0xFF for 1..127. `orig` keeps carriage-control characters in `PaginaAcertada`.
// `page` is reused so that its buffers keep their room from one page to the next.
void Decripta(std::string_view bytes, bool comprimeBrancos, bool report133CC, bool orig,
              DecodedPage& page);

}  // namespace vellumark::store
