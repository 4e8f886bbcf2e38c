// The catalogue a server returns at login, once unpacked.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/remote/remote_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto lists = vellumark::remote::readRemoteCatalogue(text);
    if (lists.ok()) {
        // What was read writes back to a catalogue that reads the same.
        auto again =
            vellumark::remote::readRemoteCatalogue(vellumark::remote::writeRemoteCatalogue(*lists));
        if (!again.ok() || again->reports.size() != lists->reports.size()) __builtin_trap();
    }
    return 0;
}
