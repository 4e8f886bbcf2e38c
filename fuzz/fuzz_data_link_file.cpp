// Data link files come from installations and users' config folders: any bytes must give a
// link or the system's message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/catalog/data_link_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto link = vellumark::catalog::parseDataLink(bytes);
    if (link) (void)link->value({"Provider", "Data Source"});
    return 0;
}
