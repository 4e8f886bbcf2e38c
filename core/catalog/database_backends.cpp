/*
 * Maps a back end to the database library's factory. SQLite's factory comes straight from the
 * linked library; PostgreSQL and ODBC get theirs by calling their module's entry function.
 */
#include "core/catalog/database_backends.h"

#include <soci/sqlite3/soci-sqlite3.h>

#include "core/common/module_loader.h"

namespace vellumark::catalog {

common::Result<const soci::backend_factory*> backendFactory(Backend backend) {
    const char* module = nullptr;
    switch (backend) {
        case Backend::kSqlite:
            return soci::factory_sqlite3();
        case Backend::kPostgresql:
            module = kPostgresqlModule;
            break;
        case Backend::kOdbc:
            module = kOdbcModule;
            break;
    }
    // A failed lookup of the module or its entry is returned as the loader's error, unchanged.
    auto entry = common::moduleFunction<BackendFactoryEntry>(module, kBackendFactoryEntry);
    if (!entry) return entry.error();
    return (*entry)();
}

}  // namespace vellumark::catalog
