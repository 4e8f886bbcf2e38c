#include "core/store/page_decoder.h"

#include <cstdint>
#include <cstring>

namespace vellumark::store {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The first byte at or after `p` with the high bit set, or `end`; eight bytes at a time,
// since page text is mostly plain.
const char* nextRun(const char* p, const char* end) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & kHighBits) break;
        p += 8;
    }
    while (p < end && !(static_cast<unsigned char>(*p) & 0x80)) ++p;
    return p;
}

void expandBlankRuns(std::string_view bytes, std::string& out) {
    out.clear();
    out.reserve(bytes.size() * 2);
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* q = nextRun(p, end);
        out.append(p, q);
        if (q == end) break;
        auto b = static_cast<unsigned char>(*q);
        out.append(b == 0x80 ? 128 : b - 0x80, ' ');
        p = q + 1;
    }
}

void convertCarriageControl(const std::string& in, std::string& out) {
    out.clear();
    out.reserve(in.size() + in.size() / 8 + 1);
    // The first line's control character only becomes a blank.
    out.push_back(' ');
    bool blankLinePending = false;
    for (std::size_t k = 1; k < in.size(); ++k) {
        const char c = in[k];
        if (in[k - 1] != '\n' || c == '\r') {
            out.push_back(c);
            continue;
        }
        if (blankLinePending) {
            out += "\r\n";
            blankLinePending = false;
        }
        if (c == '0') out += "\r\n";
        if (c == '-') blankLinePending = true;
        out.push_back(' ');
    }
}

}  // namespace

void Decripta(std::string_view bytes, bool comprimeBrancos, bool report133CC, bool orig,
              DecodedPage& page) {
    if (comprimeBrancos) {
        expandBlankRuns(bytes, page.PaginaNormal);
    } else {
        page.PaginaNormal.assign(bytes);
    }
    if (!report133CC || orig) {
        page.PaginaAcertada = page.PaginaNormal;
        return;
    }
    convertCarriageControl(page.PaginaNormal, page.PaginaAcertada);
}

}  // namespace vellumark::store
