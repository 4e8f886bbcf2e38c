#pragma once
// Page selections typed on the command line.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace vellumark::cli {

// A page number from 1; nullopt for anything else.
std::optional<std::int32_t> pageNumber(std::string_view text);

// "N", "FIRST-LAST" or "all" (up to `pages`); nullopt when the text is none of them.
std::optional<std::pair<std::int32_t, std::int32_t>> pageRange(std::string_view text,
                                                               std::int32_t pages);

}  // namespace vellumark::cli
