#pragma once
// The saved easy query (".sql"): Windows-1252 lines ending in CR LF, four per row (field,
// operator, value, connector), then "Procur Na Mesma =True|False" and
// "Procur Seq =True|False". No header, no count. A cell longer than 255 characters or
// holding a line break cannot be kept in a line and is refused, never cut.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/search/easy_query.h"

namespace vellumark::search {

// Largest saved query read; a real one is a few kilobytes.
inline constexpr std::size_t kMaxQueryFileBytes = std::size_t{1024} * 1024;

common::Result<std::string> formatQueryFile(const EasyQuery& query);
common::Status writeQueryFile(const std::filesystem::path& path, const EasyQuery& query);

// Reads lines into rows 1, 2, ... four a row; an option line takes a column's place in the
// cycle, and "Procur Seq =" also ends its row. A last row with fewer lines fills what it has.
common::Result<EasyQuery> parseQueryFile(std::string_view bytes);
common::Result<EasyQuery> readQueryFile(const std::filesystem::path& path);

// The name "&Salvar" saves under: ".sql" appended unless the name, in upper case, holds ".SQL".
std::filesystem::path queryFileSaveName(const std::filesystem::path& chosen);

}  // namespace vellumark::search
