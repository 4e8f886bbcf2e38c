#pragma once
// Inflated page bytes to page text: blank runs expanded and, for 133-column reports, the
// carriage-control column turned into the blank lines it stands for. Bytes stay Windows-1252.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vellumark::store {

// Output budget of one decoded page. Blank runs let a few kilobytes stand for gigabytes, so a
// page that decodes to more than this (the inflated-size cap: a page never decodes to more
// than it could hold without runs) is failed, with decodedPageBudgetMessage().
inline constexpr std::size_t kMaxDecodedPageBytes = std::size_t{64} * 1024 * 1024;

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
// `page` is reused so that its buffers keep their room from one page to the next. False
// (and an empty page) past kMaxDecodedPageBytes.
bool Decripta(std::string_view bytes, bool comprimeBrancos, bool report133CC, bool orig,
              DecodedPage& page);

// `PaginaAcertada` alone into `out`, for readers that need no `PaginaNormal`: one pass
// unless carriage control is converted (then `scratch` holds the expanded bytes). Both are
// reused across pages. False (and `out` empty) past kMaxDecodedPageBytes.
bool decodePageText(std::string_view bytes, bool comprimeBrancos, bool report133CC, bool orig,
                    std::string& out, std::string& scratch);

// "Página N grande demais: ..." for a page past kMaxDecodedPageBytes.
std::string decodedPageBudgetMessage(std::int32_t page);

}  // namespace vellumark::store
