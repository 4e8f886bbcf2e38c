// The web API's request bodies and query numbers: whatever a browser or anyone else sends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/web/json_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::server::web;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto parsed = parseJsonObject(input);
    if (parsed) {
        (void)stringField(*parsed, "user");
        (void)integerField(*parsed, "page");
        (void)boolField(*parsed, "public");
        if (auto conditions = parsed->find("conditions");
            conditions != parsed->end() && conditions->is_array()) {
            for (const auto& c : *conditions) {
                if (c.is_object()) (void)stringField(c, "field");
            }
        }
        // What goes back out must be valid UTF-8 JSON whatever came in.
        (void)parsed->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    (void)parseWholeNumber(input.substr(0, 32), 1, 2147483647);
    return 0;
}
