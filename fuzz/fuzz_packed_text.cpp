// Packed text from the service: hex digits of a zlib stream, inflated under a cap.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/remote/packed_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view packed(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t kCap = 1 << 20;
    if (vellumark::remote::unpackText(packed, kCap).size() > kCap) __builtin_trap();
    return 0;
}
