#include "core/store/page_decoder.h"

#include <cstring>

namespace vellumark::store {
namespace {

std::size_t blanksOf(unsigned char b) { return b == 0x80 ? 128 : b - 0x80u; }

void expandBlankRuns(std::string_view bytes, std::string& out) {
    // Sizing first lets the copy write through a pointer: runs are dense in report text, so
    // per-run appends would dominate.
    std::size_t total = 0;
    for (unsigned char b : bytes) total += (b & 0x80) ? blanksOf(b) : 1;
    out.resize(total);
    char* dst = out.data();
    for (unsigned char b : bytes) {
        if (!(b & 0x80)) {
            *dst++ = static_cast<char>(b);
            continue;
        }
        const std::size_t n = blanksOf(b);
        std::memset(dst, ' ', n);
        dst += n;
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
