#pragma once
// Writes the index table of one indexed field: a dBase file "<report base><FIELD>.DBF"
// beside the report with the columns VALOR, PAGINA, RELATIVO, LINHA in that order, one row
// per value found. VALOR is typed by the field's type: "C" text (the field's width),
// "DT" a date (dd/mm/yyyy or dd/mm/yy on the report), anything else a number (a comma, when
// present, is the decimal mark and dots group thousands). Values that do not read as the
// type are stored as null. Rows go to disk as they come.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/common/result.h"
#include "core/store/report_definition.h"

namespace vellumark::store {

class IndexTableWriter {
  public:
    static common::Result<IndexTableWriter> create(const std::filesystem::path& dataFile,
                                                   const IndexField& field);
    // "<data file directory>/<base name><field name>.DBF".
    static std::filesystem::path tablePath(const std::filesystem::path& dataFile,
                                           std::string_view fieldName);

    // `value` without trailing blanks (Windows-1252); numbers from 1.
    common::Status addRow(std::string_view value, std::int32_t page, std::int32_t relativo,
                          std::int32_t linha);
    // Closes the table under its final name.
    common::Status finish();

    IndexTableWriter(IndexTableWriter&&) noexcept;
    IndexTableWriter& operator=(IndexTableWriter&&) noexcept;
    ~IndexTableWriter();

  private:
    struct Table;  // the open dBase file
    IndexTableWriter();

    std::unique_ptr<Table> table_;
    std::filesystem::path writingPath_;
    std::filesystem::path finalPath_;
    char valueKind_ = 'C';
    int rows_ = 0;
};

}  // namespace vellumark::store
