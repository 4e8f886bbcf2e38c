#pragma once
// Small text routines shared across subsystems.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark::common {

// Decimal digits of a non-negative number, zero-padded to `width`; when the digits are more
// than `width`, `width` asterisks. zeroPadded(7, 3) == "007", zeroPadded(1234, 3) == "***".
std::string zeroPadded(std::int64_t number, int width);

// Deletes every blank (code 32).
std::string removeBlanks(std::string_view text);

// Compare function for sorting a string list from the greatest string to the smallest,
// ordinal and case-sensitive: -1 when list[a] is greater, 1 when smaller, 0 when equal.
int descendingOrder(const std::vector<std::string>& list, std::size_t a, std::size_t b);

std::string upperCaseAscii(std::string_view text);

}  // namespace vellumark::common
