/*
 * Builds a DefChave from parsed index fields or from the remote service's one-cell-per-line text,
 * and serves its cells by row and column with out-of-range reads giving empty text.
 */
#include "core/store/def_chave.h"

namespace vellumark::store {

// Row 0 exists from the start, so each field pushed later lands at its own number as row index.
DefChave::DefChave() : rows_(1) {}

DefChave DefChave::fromIndexFields(const std::vector<IndexField>& fields) {
    DefChave table;
    for (const IndexField& f : fields) {
        // Column 0 is empty text, and the cells follow the kColumn constants' order.
        table.rows_.push_back(Row{"", std::to_string(f.firstLine), std::to_string(f.lastLine),
                                  std::to_string(f.column), std::to_string(f.width),
                                  f.blankTreatment, f.name, f.type, f.acceptedCharacters,
                                  f.refusedCharacters, f.requiredString, f.refusedString});
    }
    return table;
}

DefChave DefChave::fromFieldListText(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Dropping the CR makes CR LF and LF input read alike.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        // A final newline ends the loop without adding an empty line: "a\nb\n" gives two lines. An
        // empty line in the middle is kept as an empty cell.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    DefChave table;
    // For example, 23 lines make two rows, and the 23rd line is dropped.
    for (std::size_t first = 0; first + 11 <= lines.size(); first += 11) {
        Row row;
        // Line first + c - 1 fills column c, so column 0 stays empty.
        for (std::size_t c = 1; c <= 11; ++c) row[c] = lines[first + c - 1];
        table.rows_.push_back(std::move(row));
    }
    return table;
}

const std::string& DefChave::cell(std::size_t row, std::size_t column) const {
    static const std::string kEmpty;
    // The static empty string keeps the returned reference valid for any row or column.
    if (row >= rows_.size() || column >= kColumns) return kEmpty;
    return rows_[row][column];
}

}  // namespace vellumark::store
