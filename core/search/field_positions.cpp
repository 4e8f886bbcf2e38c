/*
 * Fills, for each condition row of the query, the field name and the column and width that the key
 * definition table gives for that field.
 */
#include "core/search/field_positions.h"

#include "core/search/typed_value.h"

namespace vellumark::search {
namespace {

// Only ASCII a to z change, so accented letters are compared as given.
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// A cell that does not read as a number gives 0.
std::int32_t numberCell(const std::string& cell) {
    auto n = readNumber(cell);
    return n ? static_cast<std::int32_t>(*n) : 0;
}

}  // namespace

void FieldPositionTable::fill(const EasyQuery& query, const store::DefChave& defChave) {
    for (std::size_t k = 1; k <= kQueryRows; ++k) {
        FieldPosition& entry = entries_[k];
        entry.Campo = query.rows[k - 1].campo;
        const std::string wanted = upper(entry.Campo);
        // Row 0 is not searched, and the first row whose name matches wins.
        for (std::size_t row = 1; row < defChave.rowCount(); ++row) {
            if (upper(defChave.cell(row, store::DefChave::kColumnName)) != wanted) continue;
            entry.PosCampo = numberCell(defChave.cell(row, store::DefChave::kColumnColumn));
            entry.TamCampo = numberCell(defChave.cell(row, store::DefChave::kColumnWidth));
            break;
        }
    }
}

const FieldPosition& FieldPositionTable::entry(std::size_t k) const {
    static const FieldPosition kNone;
    // Index 0, and any index past 100, returns one shared empty entry.
    return k >= 1 && k <= kEntries ? entries_[k] : kNone;
}

}  // namespace vellumark::search
