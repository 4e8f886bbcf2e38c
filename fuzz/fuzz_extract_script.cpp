// The ".xtr" reader, then the fields made ready (numbers, rule parsers) and the records of a
// small page cut from the input itself, carried values and dates included.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/export/extract_records.h"
#include "core/export/extract_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::exporting;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto script = parseScriptText(text);
    if (!script) return 0;
    static_cast<void>(scriptFileText(*script));
    auto fields = ExtractFields::prepare(*script);
    if (!fields) return 0;
    static_cast<void>(fields->header());
    std::vector<std::string_view> page;
    std::string_view rest = text.substr(0, 2000);
    while (!rest.empty() && page.size() < 20) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        page.push_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    RecordBuilder builder(*fields);
    std::string out;
    for (int line = 0; line <= static_cast<int>(page.size()) + 1; ++line) {
        if (!builder.addLine(page, line, out)) break;
    }
    return 0;
}
