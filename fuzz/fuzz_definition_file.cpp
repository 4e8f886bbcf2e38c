// Report definition files and remote field lists come from outside.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/store/def_chave.h"
#include "core/store/report_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto definition = vellumark::store::parseReportDefinition(bytes);
    if (definition.ok()) {
        // The table is then read at row fieldCount(), probing how a cell lookup at the row count
        // is handled.
        auto table = vellumark::store::DefChave::fromIndexFields(definition->indexFields);
        (void)table.cell(table.fieldCount(), vellumark::store::DefChave::kColumnName);
    }
    // The same bytes also go through the remote field-list parser, whether or not the definition
    // parsed.
    auto remote = vellumark::store::DefChave::fromFieldListText(bytes);
    (void)remote.cell(remote.fieldCount(), 11);
    return 0;
}
