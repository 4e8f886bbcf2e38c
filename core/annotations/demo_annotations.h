#pragma once
// The annotations of the demo catalogue, on page 1 of the demo sales report: a public note, a
// private note of another user (which the demo user must not see) and one public drawing.
#include <filesystem>

#include "core/catalog/database_connection.h"
#include "core/common/result.h"

namespace vellumark::annotations {

// `salesReport`: the demo archive's VENDAS/VENDAS01.DAT. Adds nothing when the page already
// has notes the other user can see, so a second run leaves the rows as they are.
common::Status addDemoAnnotations(catalog::DatabaseConnection& catalogue,
                                  const std::filesystem::path& salesReport);

}  // namespace vellumark::annotations
