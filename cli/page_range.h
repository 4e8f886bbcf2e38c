#pragma once
// Page selections typed on the command line.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "core/common/interaction.h"

namespace vellumark::cli {

// A page number from 1; nullopt for anything else.
std::optional<std::int32_t> pageNumber(std::string_view text);

// "N", "FIRST-LAST" or "all" (up to `pages`); nullopt when the text is none of them.
std::optional<std::pair<std::int32_t, std::int32_t>> pageRange(std::string_view text,
                                                               std::int32_t pages);

// True when `lastPage` lies within the report's `pages`; otherwise says so through
// `interaction` and returns false.
bool pageIsInReport(std::int32_t lastPage, std::int32_t pages, common::Interaction& interaction);

}  // namespace vellumark::cli
