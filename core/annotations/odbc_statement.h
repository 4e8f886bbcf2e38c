#pragma once
// One statement on the ODBC connection of a database session, for what the database
// library's ODBC layer cannot pass: it exchanges values only as text, and a drawing is a long
// byte string. Parameters are `?` markers bound in order; every failure throws the library's
// error with the driver's diagnostic, as its own statements do.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include <soci/odbc/soci-odbc.h>

namespace vellumark::annotations {

class OdbcStatement {
  public:
    // `sql` must be an ODBC session.
    OdbcStatement(soci::session& sql, const std::string& query);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // The values are read when the statement runs: they must outlive `execute`.
    void bindText(const std::string& value);
    void bindInteger(const std::int32_t& value);
    void bindBytes(const std::string& value);

    void execute();
    bool fetch();
    // Columns of the current row, counted from 1, each read once and in order; NULL is nullopt.
    std::optional<std::string> text(int column);
    std::optional<std::string> bytes(int column);
    std::int64_t integer(int column);

  private:
    std::optional<std::string> data(int column, SQLSMALLINT type);
    void check(SQLRETURN rc, const char* what);

    SQLHSTMT statement_ = SQL_NULL_HSTMT;
    SQLUSMALLINT parameters_ = 0;
    std::deque<SQLLEN> lengths_;  // one per bound parameter, stable while more are bound
};

}  // namespace vellumark::annotations
