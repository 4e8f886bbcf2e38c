#pragma once
// The ODBC module's statement: straight on the driver's handles of the session's connection.
#include <deque>

#include <soci/odbc/soci-odbc.h>

#include "core/catalog/odbc_statement.h"

namespace vellumark::catalog {

class OdbcDriverStatement final : public OdbcStatement {
  public:
    // `sql` must be an ODBC session.
    OdbcDriverStatement(soci::session& sql, const std::string& query);
    ~OdbcDriverStatement() override;

    void bindText(const std::string& value) override;
    void bindInteger(const std::int32_t& value) override;
    void bindBytes(const std::string& value) override;

    void execute() override;
    bool fetch() override;
    std::optional<std::string> text(int column) override;
    std::optional<std::string> bytes(int column) override;
    std::int64_t integer(int column) override;

  private:
    std::optional<std::string> data(int column, SQLSMALLINT type);
    void check(SQLRETURN rc, const char* what);

    SQLHSTMT statement_ = SQL_NULL_HSTMT;
    SQLUSMALLINT parameters_ = 0;
    std::deque<SQLLEN> lengths_;  // one per bound parameter, stable while more are bound
};

}  // namespace vellumark::catalog
