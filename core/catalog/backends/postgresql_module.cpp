// The PostgreSQL back end, with libpq, as a module.
#include <type_traits>

#include <soci/postgresql/soci-postgresql.h>

#include "core/catalog/database_backends.h"

extern "C" __attribute__((visibility("default"))) const soci::backend_factory*
vellumark_backend_factory() {
    return soci::factory_postgresql();
}

static_assert(
    std::is_same_v<decltype(vellumark_backend_factory), vellumark::catalog::BackendFactoryEntry>);
