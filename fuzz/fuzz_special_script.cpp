// Special-search scripts (.pes) come from outside; whatever is read must also format back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/search/special_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::search;
    auto script = SpecialScript::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!script.ok()) return 0;
    (void)script->periods();
    script->trimForSave();
    auto bytes = script->format();
    // A grid that was read holds only what a line can carry, so it always formats.
    if (!bytes.ok()) __builtin_trap();
    return 0;
}
