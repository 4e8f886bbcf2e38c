#pragma once
// The condition text of ExecutaNovaQueryFacil (`gridXML`): for each condition row, five items
// (letter, field name, operator code, value, connector), each written as its length in three
// decimal digits ("***" above 999) followed by the item.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/search/easy_query.h"

namespace vellumark::remote {

using QueryGridRow = std::array<std::string, 5>;

std::string writeQueryGridText(const std::vector<QueryGridRow>& rows);

// Nothing when the text is not a whole number of well-formed rows (an item marked "***"
// cannot be read back, since its length is not given).
std::optional<std::vector<QueryGridRow>> readQueryGridText(std::string_view text);

// The rows the viewer sends for `query`: every row whose field cell is not blank, in row order
// (rows after a blank one included), as letter, field, operator code (empty for an operator
// without one, "NOT LIKE" included), value and connector.
std::vector<QueryGridRow> queryGridRows(const search::EasyQuery& query);

// The condition rows of a received grid, row k holding letter 'A' + k (rows not sent stay
// empty); an operator code outside the list leaves the row's operator empty, which the search
// refuses. A letter outside A to Z or sent twice is a kFormat error.
common::Result<std::vector<search::QueryRow>> queryRowsFromGrid(
    const std::vector<QueryGridRow>& grid);

}  // namespace vellumark::remote
