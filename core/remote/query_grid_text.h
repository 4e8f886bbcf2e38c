#pragma once
// The condition text of ExecutaNovaQueryFacil (`gridXML`): for each condition row, five items
// (letter, field name, operator code, value, connector), each written as its length in three
// decimal digits ("***" above 999) followed by the item.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::remote {

using QueryGridRow = std::array<std::string, 5>;

std::string writeQueryGridText(const std::vector<QueryGridRow>& rows);

// Nothing when the text is not a whole number of well-formed rows (an item marked "***"
// cannot be read back, since its length is not given).
std::optional<std::vector<QueryGridRow>> readQueryGridText(std::string_view text);

}  // namespace vellumark::remote
