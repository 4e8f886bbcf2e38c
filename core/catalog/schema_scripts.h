#pragma once
// The db/ scripts, compiled in (see embed_schema.cmake).
namespace vellumark::catalog {
extern const char* const k_sqlite_catalog_sql;
extern const char* const k_sqlite_events_sql;
extern const char* const k_postgresql_catalog_sql;
extern const char* const k_postgresql_events_sql;
}  // namespace vellumark::catalog
