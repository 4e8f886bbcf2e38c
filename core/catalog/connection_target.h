#pragma once
// Which database back end a data link names, and the connect string that back end takes.
// Mapped providers: "SQLite" (Data Source = a file, relative to the data link file's folder),
// "PostgreSQL" (Host, Port, Database, User ID; the password comes from libpq's password file,
// or from the data link file only when that file is private to its owner), "MSDASQL" (ODBC:
// DSN or Driver plus the other properties, or the ODBC string in Extended Properties).
#include <chrono>
#include <filesystem>
#include <string>

#include "core/catalog/data_link_file.h"
#include "core/common/result.h"

namespace vellumark::catalog {

enum class Backend { kSqlite, kPostgresql, kOdbc };

struct ConnectionTarget {
    Backend backend = Backend::kSqlite;
    // May hold a password: never log or show it. `describe()` is the showable form.
    std::string connectString;
    // The database file of a SQLite target (empty otherwise).
    std::filesystem::path sqliteFile;

    std::string describe() const;
};

// `timeout` bounds connecting (and, for SQLite, waiting on a locked file).
common::Result<ConnectionTarget> connectionTargetFor(const DataLinkFile& file,
                                                     std::chrono::seconds timeout);

}  // namespace vellumark::catalog
