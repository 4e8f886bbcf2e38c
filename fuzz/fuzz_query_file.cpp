// Saved easy queries (.sql) come from outside; every row read is also made a condition.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/search/condition.h"
#include "core/search/query_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::search;
    // Only a file that parses goes on to the formatting and condition steps.
    auto query = parseQueryFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!query.ok()) return 0;
    (void)evaluationExpression(query->connectorExpression());
    (void)formatQueryFile(*query);
    const DateFormat dates = DateFormat::dayMonthYear();
    for (const QueryRow& row : query->conditions()) {
        // Each row is compiled as a text, a number and a date condition. Rows that fail to compile
        // are skipped, and each one that compiles is matched against the row's own valor as a 'C'
        // value.
        for (const char* type : {"C", "N", "DT"}) {
            auto condition = Condition::compile(row, type, dates);
            if (condition.ok()) (void)condition->matches(row.valor, 'C');
        }
    }
    return 0;
}
