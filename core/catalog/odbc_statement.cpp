/*
 * Builds an ODBC statement through the ODBC module's exported factory, found by its entry name, so
 * this side needs no ODBC headers; a failed lookup becomes the database library's error.
 */
#include "core/catalog/odbc_statement.h"

#include <soci/soci.h>

#include "core/catalog/database_backends.h"
#include "core/common/module_loader.h"

namespace vellumark::catalog {

std::unique_ptr<OdbcStatement> OdbcStatement::prepare(soci::session& sql,
                                                      const std::string& query) {
    // The session is the module's: it is loaded already.
    auto entry =
        common::moduleFunction<PrepareOdbcStatement>(kOdbcModule, kPrepareOdbcStatementEntry);
    if (!entry) throw soci::soci_error(entry.error().message);
    std::unique_ptr<OdbcStatement> made;
    (*entry)(sql, query, made);
    return made;
}

}  // namespace vellumark::catalog
