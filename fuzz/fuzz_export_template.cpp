// The ".exp" reader, then validation (which runs both filter parsers) and one row.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/export/export_template.h"
#include "core/export/filter_set.h"
#include "core/export/template_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = vellumark::exporting::parseTemplateText(text);
    if (!parsed) return 0;
    vellumark::exporting::SetOfChar set;
    // Both filter parsers run on cells 1 and 2 of the first field, each with an empty second
    // argument; their results are discarded.
    vellumark::exporting::TFiltro::EncheFiltro(parsed->fields[0].cell(1), "", set, 0);
    vellumark::exporting::TgStrStr filter;
    vellumark::exporting::TFiltro::EncheStr(parsed->fields[0].cell(2), "", filter, 0);
    // Only a template that passes preparation goes on to build the header and rows.
    auto prepared = vellumark::exporting::PreparedTemplate::prepare(*parsed);
    if (!prepared) return 0;
    std::vector<std::string> messages;
    prepared->header(false);
    // One row is built from at most the first 200 input bytes, once with the last flag true and
    // once false, collecting any messages.
    prepared->row(1, text.substr(0, 200), true, messages);
    prepared->row(1, text.substr(0, 200), false, messages);
    return 0;
}
