/*
 * Runs one SQL statement directly on the ODBC connection handle taken from a SOCI session. The
 * constructor allocates and prepares the statement handle. The bind calls attach parameters by
 * address, in marker order. execute runs the statement, and fetch followed by text, bytes or
 * integer reads each row. Every failing driver call becomes a soci_error carrying the driver's
 * first diagnostic.
 */
#include "core/catalog/backends/odbc_driver_statement.h"

#include <array>

#include <soci/soci.h>

namespace vellumark::catalog {

namespace {

// The driver's first diagnostic of `handle`, as the library's own ODBC errors say it.
[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    std::array<SQLCHAR, SQL_SQLSTATE_SIZE + 1> state{};
    std::array<SQLCHAR, SQL_MAX_MESSAGE_LENGTH + 1> message{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::string text = std::string(what) + " falhou";
    // When no diagnostic can be read, the message stays "<what> falhou".
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state.data(), &native, message.data(),
                                    static_cast<SQLSMALLINT>(message.size()), &length))) {
        text = reinterpret_cast<const char*>(message.data());
    }
    throw soci::soci_error(text);
}

// Told by name, not by dynamic_cast, and unchecked by the sanitizer: the shared back end keeps
// its type information to itself.
__attribute__((no_sanitize("vptr"))) SQLHDBC connectionOf(soci::session& sql) {
    // Any other back end is refused before the cast, because the handle is read from the ODBC back
    // end's fields.
    if (sql.get_backend_name() != "odbc") throw soci::soci_error("sessão não é ODBC");
    return static_cast<soci::odbc_session_backend*>(sql.get_backend())->hdbc_;
}

}  // namespace

OdbcDriverStatement::OdbcDriverStatement(soci::session& sql, const std::string& query) {
    const SQLHDBC connection = connectionOf(sql);
    // A failed allocation leaves no statement handle, so the diagnostic is read from the
    // connection instead.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement_))) {
        fail(SQL_HANDLE_DBC, connection, "SQLAllocHandle");
    }
    // SQLPrepare takes a non-const buffer, hence the copy.
    std::string text = query;
    check(SQLPrepare(statement_, reinterpret_cast<SQLCHAR*>(text.data()),
                     static_cast<SQLINTEGER>(text.size())),
          "SQLPrepare");
}

OdbcDriverStatement::~OdbcDriverStatement() {
    SQLFreeHandle(SQL_HANDLE_STMT, statement_);
}

void OdbcDriverStatement::check(SQLRETURN rc, const char* what) {
    if (!SQL_SUCCEEDED(rc)) fail(SQL_HANDLE_STMT, statement_, what);
}

void OdbcDriverStatement::bindText(const std::string& value) {
    // The driver reads the value and its length only at SQLExecute, so `value` must stay alive and
    // unchanged until then. The length lives in the deque, whose emplace_back keeps earlier
    // elements in place. The pre-increment numbers parameters from 1. An empty text is declared
    // with column size 1 and length 0.
    SQLLEN& length = lengths_.emplace_back(static_cast<SQLLEN>(value.size()));
    check(SQLBindParameter(statement_, ++parameters_, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                           value.size() > 0 ? value.size() : 1, 0, const_cast<char*>(value.data()),
                           length, &length),
          "SQLBindParameter");
}

void OdbcDriverStatement::bindInteger(const std::int32_t& value) {
    // The binding points at the caller's integer, so whatever value it holds at execute time is
    // what gets sent.
    SQLLEN& length = lengths_.emplace_back(0);
    check(SQLBindParameter(statement_, ++parameters_, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0,
                           0, const_cast<std::int32_t*>(&value), 0, &length),
          "SQLBindParameter");
}

void OdbcDriverStatement::bindBytes(const std::string& value) {
    SQLLEN& length = lengths_.emplace_back(static_cast<SQLLEN>(value.size()));
    check(SQLBindParameter(statement_, ++parameters_, SQL_PARAM_INPUT, SQL_C_BINARY,
                           SQL_LONGVARBINARY, value.size() > 0 ? value.size() : 1, 0,
                           const_cast<char*>(value.data()), length, &length),
          "SQLBindParameter");
}

void OdbcDriverStatement::execute() {
    const SQLRETURN rc = SQLExecute(statement_);
    // A statement that changed no row answers "no data", which is no failure.
    if (rc != SQL_NO_DATA) check(rc, "SQLExecute");
}

bool OdbcDriverStatement::fetch() {
    const SQLRETURN rc = SQLFetch(statement_);
    // No data means the result has no more rows.
    if (rc == SQL_NO_DATA) return false;
    check(rc, "SQLFetch");
    return true;
}

std::optional<std::string> OdbcDriverStatement::data(int column, SQLSMALLINT type) {
    // Read in pieces: a driver may not know a long value's length before it is read.
    std::array<char, 16384> piece{};
    // A text piece loses one byte to the driver's terminating null, so a full text piece adds
    // 16383 bytes and a full binary piece 16384.
    const std::size_t room = type == SQL_C_CHAR ? piece.size() - 1 : piece.size();
    std::string value;
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN rc = SQLGetData(statement_, static_cast<SQLUSMALLINT>(column), type,
                                        piece.data(), static_cast<SQLLEN>(piece.size()), &length);
        if (rc == SQL_NO_DATA) break;
        check(rc, "SQLGetData");
        if (length == SQL_NULL_DATA) return std::nullopt;
        // Anything but success is a piece that filled the buffer, more to come.
        const bool whole = rc == SQL_SUCCESS;
        value.append(piece.data(), whole ? static_cast<std::size_t>(length) : room);
        if (whole) break;
    }
    return value;
}

std::optional<std::string> OdbcDriverStatement::text(int column) {
    return data(column, SQL_C_CHAR);
}

std::optional<std::string> OdbcDriverStatement::bytes(int column) {
    return data(column, SQL_C_BINARY);
}

std::int64_t OdbcDriverStatement::integer(int column) {
    SQLBIGINT value = 0;
    SQLLEN length = 0;
    check(SQLGetData(statement_, static_cast<SQLUSMALLINT>(column), SQL_C_SBIGINT, &value, 0,
                     &length),
          "SQLGetData");
    // A NULL column reads as 0.
    return length == SQL_NULL_DATA ? 0 : static_cast<std::int64_t>(value);
}

}  // namespace vellumark::catalog
