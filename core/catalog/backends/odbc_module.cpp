// The ODBC back end, with the driver manager, as a module; it also makes the statements that
// pass values the back end cannot.
#include <memory>
#include <string>
#include <type_traits>

#include <soci/odbc/soci-odbc.h>

#include "core/catalog/backends/odbc_driver_statement.h"
#include "core/catalog/database_backends.h"

extern "C" __attribute__((visibility("default"))) const soci::backend_factory*
vellumark_backend_factory() {
    return soci::factory_odbc();
}

extern "C" __attribute__((visibility("default"))) void vellumark_prepare_odbc_statement(
    soci::session& sql, const std::string& query,
    std::unique_ptr<vellumark::catalog::OdbcStatement>& made) {
    made = std::make_unique<vellumark::catalog::OdbcDriverStatement>(sql, query);
}

static_assert(
    std::is_same_v<decltype(vellumark_backend_factory), vellumark::catalog::BackendFactoryEntry>);
static_assert(std::is_same_v<decltype(vellumark_prepare_odbc_statement),
                             vellumark::catalog::PrepareOdbcStatement>);
