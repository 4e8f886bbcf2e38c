#pragma once
// `DefChave`: a report's own copy of its index fields as a 12-column text table. Row 0 and
// column 0 stay empty; row i (from 1) holds field i, columns 1 to 11 in the order of a column
// export template: first line, last line, column, width, blank treatment, name, type,
// accepted characters, refused characters, required string, refused string.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/report_definition.h"

namespace vellumark::store {

class DefChave {
  public:
    static constexpr std::size_t kColumns = 12;
    static constexpr std::size_t kColumnFirstLine = 1;
    static constexpr std::size_t kColumnLastLine = 2;
    static constexpr std::size_t kColumnColumn = 3;
    static constexpr std::size_t kColumnWidth = 4;
    static constexpr std::size_t kColumnBlankTreatment = 5;
    static constexpr std::size_t kColumnName = 6;
    static constexpr std::size_t kColumnType = 7;

    // Only row 0.
    DefChave();
    // One row per field, numbers in decimal.
    static DefChave fromIndexFields(const std::vector<IndexField>& fields);
    // The remote service's field list: lines (CR LF or LF), 11 per row, columns 1 to 11;
    // lines past the last complete group of 11 are dropped.
    static DefChave fromFieldListText(std::string_view text);

    // Rows including row 0; the field count is rowCount() - 1.
    std::size_t rowCount() const { return rows_.size(); }
    std::size_t fieldCount() const { return rows_.size() - 1; }
    // Empty text outside the table.
    const std::string& cell(std::size_t row, std::size_t column) const;

  private:
    using Row = std::array<std::string, kColumns>;
    std::vector<Row> rows_;
};

}  // namespace vellumark::store
