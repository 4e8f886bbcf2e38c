#pragma once
// The search-result file (a report's ".111"): one 8-byte record `TgRegPsq` per run of hits
// on the same page, in hit-list order: the page and the index in the hit list of its first
// hit, both signed 32-bit little-endian.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/common/result.h"
#include "core/search/hit.h"

namespace vellumark::search {

struct TgRegPsq {
    std::int32_t Pagina = 0;
    std::int32_t PosQuery = 0;

    bool operator==(const TgRegPsq&) const = default;
};

inline constexpr std::size_t kSearchResultRecordSize = 8;

std::vector<TgRegPsq> searchResultRecords(const HitList& hits);

// Replaces the file's contents (the work file exists already; links are not followed).
common::Status writeSearchResultFile(const std::filesystem::path& file,
                                     const std::vector<TgRegPsq>& records);
// Record `index` (from 0); an error (with "Erro de Scrolling Ind") when it cannot be read.
common::Result<TgRegPsq> readSearchResultRecord(const std::filesystem::path& file,
                                                std::int64_t index);

// The hits of the hit page `record` names: from PosQuery on, while the page stays the same.
std::vector<TPesquisa> hitsOnPage(const HitList& hits, const TgRegPsq& record);

}  // namespace vellumark::search
