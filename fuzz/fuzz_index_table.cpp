// Index tables (.DBF) lie beside reports and come from outside: the input becomes a table
// file, every row is read and tested by a condition of each field kind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/search/condition.h"
#include "core/search/index_table.h"

namespace {

// One file per fuzzing process, rewritten for every input.
const std::filesystem::path& tablePath() {
    static const std::filesystem::path path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzzdbf-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        return std::filesystem::path(pattern);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumark::search;
    {
        std::ofstream out(tablePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto table = IndexTable::openFile(tablePath());
    if (!table.ok()) return 0;
    const DateFormat dates = DateFormat::dayMonthYear();
    auto text = Condition::compile({"F", "LIKE", "A%", ""}, "C", dates);
    auto number = Condition::compile({"F", "BETWEEN", "1 AND 9", ""}, "N", dates);
    auto date = Condition::compile({"F", "IS NOT", "NULL", ""}, "DT", dates);
    IndexTableRow row;
    for (int i = 0; i < table->rowCount(); ++i) {
        if (!table->readRow(i, row).ok()) break;
        (void)text->matches(row.value, table->valueType());
        (void)number->matches(row.value, table->valueType());
        (void)date->matches(row.value, table->valueType());
    }
    return 0;
}
