#include "core/store/page_decoder.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace vellumark::store {
namespace {

// Per byte: how many characters it stands for, and those characters padded to 16 bytes, so
// that the copy loop stores a fixed 16 bytes and moves on by the width, without a branch per
// run (runs are dense in report text). Plain text between runs is copied eight bytes at a
// time.
struct Expansion {
    unsigned char width[256];
    char text[256][16];
    constexpr Expansion() : width(), text() {
        for (int b = 0; b < 256; ++b) {
            width[b] = static_cast<unsigned char>(b < 0x80 ? 1 : b == 0x80 ? 128 : b - 0x80);
            for (char& c : text[b]) c = ' ';
            if (b < 0x80) text[b][0] = static_cast<char>(b);
        }
    }
};
constexpr Expansion kExpansion;

// Room kept free ahead of the output while expanding: one step writes at most 7 plain bytes
// (stored as 8), then a run of up to 128 blanks (stored as at least 16).
constexpr std::size_t kStepRoom = 8 + 128 + 16;

bool expandBlankRuns(std::string_view bytes, std::string& out) {
    // Growing a string fills the new room with zeros, so the room starts near what report
    // pages expand to and grows only when a page needs more.
    std::size_t room = bytes.size() + bytes.size() / 2 + kStepRoom;
    if (out.size() < room) out.resize(room);
    char* dst = out.data();
    char* limit = out.data() + out.size() - kStepRoom;
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    while (in < end) {
        if (dst > limit) {
            const auto used = static_cast<std::size_t>(dst - out.data());
            if (used > kMaxDecodedPageBytes) {
                out.clear();
                return false;
            }
            out.resize(out.size() * 2);
            dst = out.data() + used;
            limit = out.data() + out.size() - kStepRoom;
        }
        if (end - in >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in, 8);
            const std::uint64_t runBytes = word & 0x8080808080808080ull;
            std::memcpy(dst, &word, 8);
            if (runBytes == 0) {
                dst += 8;
                in += 8;
                continue;
            }
            // The plain text before the first run byte was copied whole with the word.
            if constexpr (std::endian::native == std::endian::little) {
                const auto plain = static_cast<std::size_t>(std::countr_zero(runBytes) / 8);
                dst += plain;
                in += plain;
            }
        }
        const auto b = static_cast<unsigned char>(*in++);
        const std::size_t n = kExpansion.width[b];
        if (n <= 16) {
            std::memcpy(dst, kExpansion.text[b], 16);
        } else {
            std::memset(dst, ' ', n);
        }
        dst += n;
    }
    const auto used = static_cast<std::size_t>(dst - out.data());
    if (used > kMaxDecodedPageBytes) {
        out.clear();
        return false;
    }
    out.resize(used);
    return true;
}

bool convertCarriageControl(std::string_view in, std::string& out) {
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
    if (out.size() <= kMaxDecodedPageBytes) return true;
    out.clear();
    return false;
}

// Blank runs expanded into `out`, or the bytes as they are (`bytes` may then be used in
// place and `out` is left alone): the view of the expanded page.
bool expandedPage(std::string_view bytes, bool comprimeBrancos, std::string& out,
                  std::string_view& expanded) {
    if (!comprimeBrancos) {
        expanded = bytes;
        return bytes.size() <= kMaxDecodedPageBytes;
    }
    if (!expandBlankRuns(bytes, out)) return false;
    expanded = out;
    return true;
}

}  // namespace

bool Decripta(std::string_view bytes, bool comprimeBrancos, bool report133CC, bool orig,
              DecodedPage& page) {
    std::string_view expanded;
    if (!expandedPage(bytes, comprimeBrancos, page.PaginaNormal, expanded)) {
        page.clear();
        return false;
    }
    if (!comprimeBrancos) page.PaginaNormal.assign(bytes);
    if (!report133CC || orig) {
        page.PaginaAcertada = page.PaginaNormal;
        return true;
    }
    if (convertCarriageControl(page.PaginaNormal, page.PaginaAcertada)) return true;
    page.clear();
    return false;
}

bool decodePageText(std::string_view bytes, bool comprimeBrancos, bool report133CC, bool orig,
                    std::string& out, std::string& scratch) {
    const bool convert = report133CC && !orig;
    std::string_view expanded;
    if (!expandedPage(bytes, comprimeBrancos, convert ? scratch : out, expanded)) {
        out.clear();
        return false;
    }
    if (convert) return convertCarriageControl(expanded, out);
    if (!comprimeBrancos) out.assign(bytes);
    return true;
}

std::string decodedPageBudgetMessage(std::int32_t page) {
    return "Página " + std::to_string(page) + " grande demais: o texto decodificado passa de " +
           std::to_string(kMaxDecodedPageBytes / (std::size_t{1024} * 1024)) + " MB.";
}

}  // namespace vellumark::store
