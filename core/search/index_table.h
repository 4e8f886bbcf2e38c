#pragma once
// The index table of one indexed field: the dBase table "<report base name><FIELD>.DBF"
// beside the report (the exact name first, then a name differing only in case), written by
// the archiver. Four columns are read by position: the value, the page, RELATIVO and the
// line; the value keeps the type the table declares. The header is checked against the file
// size before the library reads a row, so a damaged or truncated table is refused whole.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace vellumark::search {

struct IndexTableRow {
    std::string_view value;  // the value column's bytes as stored (valid until the next read)
    std::int32_t page = 0;
    std::int32_t relativo = 0;
    std::int32_t linha = 0;
    bool deleted = false;  // a deleted row is no occurrence
};

class IndexTable {
  public:
    // "<data file directory>/<base name><field name>.DBF" as the archiver names it.
    static std::filesystem::path expectedPath(const std::filesystem::path& dataFile,
                                              std::string_view fieldName);
    // The table of `fieldName` for the report `dataFile`.
    static common::Result<IndexTable> open(const std::filesystem::path& dataFile,
                                           std::string_view fieldName);
    static common::Result<IndexTable> openFile(const std::filesystem::path& path);

    int rowCount() const { return rows_; }
    // The dBase type letter of the value column: 'C', 'N', 'F', 'D', ...
    char valueType() const { return valueType_; }

    // Row `index` (from 0). A row whose page, RELATIVO or line is no whole number is damage.
    common::Status readRow(int index, IndexTableRow& row);

    IndexTable(IndexTable&&) noexcept;
    IndexTable& operator=(IndexTable&&) noexcept;
    ~IndexTable();

  private:
    struct Handle;
    IndexTable();
    common::Error damaged() const;

    std::unique_ptr<Handle> handle_;
    std::filesystem::path path_;
    int rows_ = 0;
    char valueType_ = 'C';
    int offsets_[4] = {};
    int widths_[4] = {};
};

}  // namespace vellumark::search
