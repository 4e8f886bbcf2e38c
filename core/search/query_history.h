#pragma once
// The query history of a run (the ".555" query file): 256-byte records, each one length byte
// and up to 255 Windows-1252 characters. Every accepted query is appended as the marker
// "INICIO DE QUERY" and four records per row (field, operator, value, connector).
#include <cstddef>
#include <filesystem>
#include <vector>

#include "core/common/result.h"
#include "core/search/easy_query.h"

namespace vellumark::search {

inline constexpr std::size_t kHistoryRecordSize = 256;
inline constexpr std::string_view kQueryMarker = "INICIO DE QUERY";

// Appends `rows` (the query's rows, none empty). Nothing is written when a cell is too long
// for a record: the message says which.
common::Status appendToQueryHistory(const std::filesystem::path& file,
                                    const std::vector<QueryRow>& rows);

// The number of queries stored.
common::Result<int> countQueriesInHistory(const std::filesystem::path& file);

// The rows of query `position` (from 0): the records after its marker, four a row, up to the
// next marker or the end; a last row with fewer records fills what it has.
common::Result<std::vector<QueryRow>> loadQueryFromHistory(const std::filesystem::path& file,
                                                           int position);

// The label beside the history scroll bar: "<position + 1> de <maximum + 1>", "0 de 0" before
// the first query.
std::string historyLabel(int position, int maximum, bool empty);

}  // namespace vellumark::search
