/*
 * Turns record k, counted from 1, of the search-result file into a hit page. It checks that the
 * stored index names a hit, then gathers the line of every hit on that hit's page.
 */
#include "core/export/search_hits.h"

#include "core/search/search_results.h"

namespace vellumark::exporting {

common::Result<std::optional<HitPage>> SearchResultHits::record(std::int64_t k) {
    auto read = search::readSearchResultRecord(resultFile_, k - 1);
    if (!read) return read.error();
    const std::int32_t first = read->PosQuery;
    if (first < 0 || static_cast<std::size_t>(first) >= hits_.size()) {
        return common::makeError(
            common::ErrorCode::kFormat,
            "O registro " + std::to_string(k) + " da pesquisa não aponta para um resultado.");
    }
    const std::int32_t page = hits_[static_cast<std::size_t>(first)].Pagina;
    // A page at or above kNoHitPage is not an error; it gives an empty optional.
    if (page >= search::kNoHitPage) return std::optional<HitPage>();
    HitPage hitPage{page, {}};
    for (const search::TPesquisa& hit : search::hitsOnPage(hits_, {page, first})) {
        hitPage.lines.push_back(hit.Linha);
    }
    return std::optional<HitPage>(std::move(hitPage));
}

}  // namespace vellumark::exporting
