#pragma once
// Creates the tables the viewer and the archive's batch programs share; existing tables are
// left as they are.
#include "core/catalog/database_connection.h"
#include "core/common/result.h"

namespace vellumark::catalog {

enum class DatabaseRole { kCatalogue, kEvents };

// SQLite and PostgreSQL sessions only (the scripts are written for those two).
common::Status createSchema(soci::session& sql, DatabaseRole role);
common::Status createSchema(DatabaseConnection& connection, DatabaseRole role);

}  // namespace vellumark::catalog
