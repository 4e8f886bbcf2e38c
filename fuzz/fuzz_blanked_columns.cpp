// The blanked columns the service sends beside a masked page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/remote/blanked_columns.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto columns = vellumark::remote::readBlankedColumns(text);
    if (!columns) return 0;
    // A failed parse is accepted, but a parsed result may hold at most kMaxDisplayLines lines; any
    // breach traps so the fuzzer reports it.
    if (columns->size() > static_cast<std::size_t>(vellumark::render::kMaxDisplayLines))
        __builtin_trap();
    for (const auto& line : *columns) {
        for (const auto& span : line) {
            // Every span must start at column 1 or later, cover at least one column, and keep both
            // values within kMaxBlankedColumn.
            if (span.first < 1 || span.count < 1 ||
                span.first > vellumark::remote::kMaxBlankedColumn ||
                span.count > vellumark::remote::kMaxBlankedColumn) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
