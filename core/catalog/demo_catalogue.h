#pragma once
// The demo catalogue that matches the demo archive (scripts/demo-archive): two systems, their
// groups and subgroups, the four demo reports with destinations and compilations, the given
// user with a rule for every report and one field-blocking rule on the payroll's salaries.
#include <filesystem>
#include <string>

#include "core/catalog/database_connection.h"
#include "core/common/result.h"

namespace vellumark::catalog {

// Fills empty catalogue and events databases; does nothing (and says so) when DFN has rows.
common::Result<bool> fillDemoCatalogue(soci::session& catalogue, soci::session& events,
                                       const std::string& userCode);
common::Result<bool> fillDemoCatalogue(DatabaseConnection& catalogue, DatabaseConnection& events,
                                       const std::string& userCode);

// Gives every demo report the catalogue folder the assisted open looks in
// (system/group/subgroup/code below `archive`), as a link to the report's own folder.
common::Status linkDemoCatalogueFolders(const std::filesystem::path& archive);

}  // namespace vellumark::catalog
