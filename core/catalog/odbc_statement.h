#pragma once
// One statement on the ODBC connection of a database session, for what the database
// library's ODBC layer cannot pass: it exchanges values only as text, and a drawing is a long
// byte string. Parameters are `?` markers bound in order; every failure throws the library's
// error with the driver's diagnostic, as its own statements do. The ODBC module makes them,
// so they exist only on a session that module opened.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace soci {
class session;
}

namespace vellumark::catalog {

class OdbcStatement {
  public:
    // `sql` must be an ODBC session: any other throws the library's error.
    static std::unique_ptr<OdbcStatement> prepare(soci::session& sql, const std::string& query);

    OdbcStatement() = default;
    virtual ~OdbcStatement() = default;
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // The values are read when the statement runs: they must outlive `execute`.
    virtual void bindText(const std::string& value) = 0;
    virtual void bindInteger(const std::int32_t& value) = 0;
    virtual void bindBytes(const std::string& value) = 0;

    virtual void execute() = 0;
    virtual bool fetch() = 0;
    // Columns of the current row, counted from 1, each read once and in order; NULL is nullopt.
    virtual std::optional<std::string> text(int column) = 0;
    virtual std::optional<std::string> bytes(int column) = 0;
    virtual std::int64_t integer(int column) = 0;
};

// The ODBC module's entry that makes a statement, looked up by the name below.
using PrepareOdbcStatement = void(soci::session& sql, const std::string& query,
                                  std::unique_ptr<OdbcStatement>& made);
inline constexpr const char* kPrepareOdbcStatementEntry = "vellumark_prepare_odbc_statement";

}  // namespace vellumark::catalog
