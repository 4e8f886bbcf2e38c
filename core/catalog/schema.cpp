/*
 * Creates the shared tables. It picks an embedded script by the session's backend name and the
 * role, runs it statement by statement in one transaction, and then, for the catalogue only, adds
 * a column that older catalogues lack. Errors come back as a Status rather than as exceptions. The
 * overload taking a DatabaseConnection runs the same work inside the connection's session.
 */
#include "core/catalog/schema.h"

#include <string_view>

#include <soci/soci.h>

#include "core/catalog/schema_scripts.h"

namespace vellumark::catalog {

namespace {

// The scripts keep one statement per ';'-ended line run and no ';' inside statements.
void runScript(soci::session& sql, std::string_view script) {
    std::string statement;
    while (!script.empty()) {
        std::size_t end = script.find('\n');
        std::string_view line = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        // Only lines that begin with "--" at their first character are skipped; an indented
        // comment line is kept in the statement.
        if (line.starts_with("--")) continue;
        statement.append(line).append("\n");
        if (!line.empty() && line.back() == ';') {
            // Drops the appended newline and then the ';': the lines "CREATE TABLE T (" and "A
            // INT);" send "CREATE TABLE T (\nA INT)".
            statement.pop_back();
            statement.pop_back();
            sql << statement;
            statement.clear();
        }
    }
}

// Catalogues made before connections expired lack the column of a connection's last use.
void addLastUseColumn(soci::session& sql) {
    try {
        // WHERE 1 = 0 fetches no rows, so this throws only when the statement itself is rejected,
        // which is taken as the column being missing.
        sql << "SELECT ULTIMOUSO FROM CONEXOESREMOTAS WHERE 1 = 0";
    } catch (const soci::soci_error&) {
        sql << "ALTER TABLE CONEXOESREMOTAS ADD COLUMN ULTIMOUSO VARCHAR(20)";
    }
}

}  // namespace

common::Status createSchema(soci::session& sql, DatabaseRole role) {
    std::string backend = sql.get_backend_name();
    const char* script = nullptr;
    if (backend == "sqlite3") {
        script = role == DatabaseRole::kCatalogue ? k_sqlite_catalog_sql : k_sqlite_events_sql;
    } else if (backend == "postgresql") {
        script =
            role == DatabaseRole::kCatalogue ? k_postgresql_catalog_sql : k_postgresql_events_sql;
    } else {
        return common::makeError(common::ErrorCode::kInvalidArgument,
                                 "Criação de tabelas não suportada para " + backend);
    }
    try {
        soci::transaction all(sql);
        runScript(sql, script);
        all.commit();
        // Runs after the commit, so if the ALTER fails the tables already made stay in place and
        // the error is still returned.
        if (role == DatabaseRole::kCatalogue) addLastUseColumn(sql);
    } catch (const soci::soci_error& e) {
        return common::makeError(common::ErrorCode::kIo,
                                 "Erro ao criar as tabelas: " + e.get_error_message());
    }
    return common::Ok{};
}

common::Status createSchema(DatabaseConnection& connection, DatabaseRole role) {
    common::Status made = common::Ok{};
    auto reached = connection.run([&](soci::session& sql) { made = createSchema(sql, role); });
    // A connection that could not run the work reports its own error; otherwise the script's
    // result is returned.
    if (!reached) return reached;
    return made;
}

}  // namespace vellumark::catalog
