/*
 * Parses the page selections that commands take on the command line: a single page number from 1,
 * a dash-separated FIRST-LAST, or "all". It also checks a last page against the report's page
 * count and reports through the interaction when that page lies beyond it.
 */
#include "cli/page_range.h"

#include <charconv>
#include <string>

namespace vellumark::cli {

std::optional<std::int32_t> pageNumber(std::string_view text) {
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text such as "3x", an empty string, zero or a negative number all give nullopt, and
    // from_chars also refuses a leading '+'.
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

std::optional<std::pair<std::int32_t, std::int32_t>> pageRange(std::string_view text,
                                                               std::int32_t pages) {
    if (text == "all") return std::pair{1, pages};
    std::size_t dash = text.find('-');
    auto first = pageNumber(text.substr(0, dash));
    // With no dash the whole text is both ends, so "5" gives {5,5}, and "7-3" fails the order
    // check below.
    auto last = dash == std::string_view::npos ? first : pageNumber(text.substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    return std::pair{*first, *last};
}

bool pageIsInReport(std::int32_t lastPage, std::int32_t pages, common::Interaction& interaction) {
    if (lastPage <= pages) return true;
    interaction.showMessage("Página " + std::to_string(lastPage) + " fora do relatório (1 a " +
                            std::to_string(pages) + ")");
    return false;
}

}  // namespace vellumark::cli
