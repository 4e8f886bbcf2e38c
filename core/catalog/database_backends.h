#pragma once
// The database library's back ends. SQLite's is linked into the programs; PostgreSQL's and
// ODBC's, with their client libraries, are modules (core/catalog/backends) loaded the first
// time a database on them is opened. A module uses the program's copy of the library's core,
// so its errors are caught as the library's own.
#include "core/catalog/connection_target.h"
#include "core/common/result.h"

namespace soci {
class backend_factory;
}

namespace vellumark::catalog {

// The module file of a back end that is one.
inline constexpr const char* kPostgresqlModule = "vellumark-db-postgresql.so";
inline constexpr const char* kOdbcModule = "vellumark-db-odbc.so";

// A back-end module's entry giving its factory, looked up by the name below.
using BackendFactoryEntry = const soci::backend_factory*();
inline constexpr const char* kBackendFactoryEntry = "vellumark_backend_factory";

// kUnavailable, naming the module file and the loader's reason, when its module cannot be
// loaded.
common::Result<const soci::backend_factory*> backendFactory(Backend backend);

}  // namespace vellumark::catalog
