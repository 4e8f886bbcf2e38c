#pragma once
// The report window's search results as the export walks them: record k of the search-result
// file names, by its index in the hit list, the first hit of one hit page; that page's hits
// give the lines "Apenas as Linhas com Pesquisa" keeps.
#include <cstdint>
#include <filesystem>

#include "core/export/export_engine.h"
#include "core/search/hit.h"

namespace vellumark::exporting {

class SearchResultHits : public HitList {
  public:
    // `hits` outlives this object; `records` is the number of records in `resultFile`.
    SearchResultHits(const search::HitList& hits, std::filesystem::path resultFile,
                     std::int64_t records)
        : hits_(hits), resultFile_(std::move(resultFile)), records_(records) {}

    std::int64_t count() const override { return records_; }
    // An error when the record cannot be read or names no hit of the list.
    common::Result<std::optional<HitPage>> record(std::int64_t k) override;

  private:
    const search::HitList& hits_;
    std::filesystem::path resultFile_;
    std::int64_t records_;
};

}  // namespace vellumark::exporting
