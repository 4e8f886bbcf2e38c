// Page bytes come from outside (a data file or the remote service) once inflated.
// The first byte picks the flags; the rest is the page. The blank runs must expand as the
// plain byte-at-a-time reading of them does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/store/page_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    vellumark::store::DecodedPage page;
    vellumark::store::Decripta(bytes, data[0] & 1, data[0] & 2, data[0] & 4, page);
    // Expansion never shrinks the page and never grows it more than 128 times.
    if (page.PaginaNormal.size() > 128 * bytes.size()) __builtin_trap();
    if (data[0] & 1) {
        std::string expected;
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                expected.push_back(c);
            } else {
                expected.append(b == 0x80 ? 128 : b - 0x80, ' ');
            }
        }
        if (page.PaginaNormal != expected) __builtin_trap();
    }
    return 0;
}
