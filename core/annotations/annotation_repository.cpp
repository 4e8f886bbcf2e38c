/*
 * Stores, reads and deletes page annotations of reports in two tables, one for text notes and one
 * for drawing bytes, through a SOCI session held by a DatabaseConnection. Reads and deletes reach
 * only rows that are the user's own or carry the public flag. Every operation runs inside
 * connection.run. The SQL depends on the backend: PostgreSQL hex-encodes drawing bytes, SQLite
 * binds a blob, and ODBC uses OdbcStatement, finding a new row's id by a MAX query in the insert's
 * transaction. The repository keeps only the connection and the user code, so calls need no
 * particular order.
 */
#include "core/annotations/annotation_repository.h"

#include <limits>
#include <type_traits>

#include <soci/soci.h>

#include "core/annotations/note_text.h"
#include "core/catalog/odbc_statement.h"

namespace vellumark::annotations {

namespace {

// The two tables differ only in name and in their last column.
struct Table {
    const char* name;
    const char* valueColumn;
};
constexpr Table kNotes{"COMENTARIOSTXT", "COMENTARIOTXT"};
constexpr Table kDrawings{"COMENTARIOSBIN", "COMENTARIOBIN"};

bool isPostgresql(soci::session& sql) {
    // Compares against the backend name SOCI reports for the session.
    return sql.get_backend_name() == "postgresql";
}
bool isOdbc(soci::session& sql) {
    return sql.get_backend_name() == "odbc";
}
// Backends that take INSERT ... RETURNING here. For text notes, any other backend takes the
// transaction-and-MAX path.
bool canReturnId(soci::session& sql) {
    const std::string backend = sql.get_backend_name();
    return backend == "postgresql" || backend == "sqlite3";
}

// Reads two digits per byte, high nibble first, so "4a" gives byte 0x4A. A character that is not a
// hex digit counts as 0, and an odd last character is dropped.
std::string fromHex(const std::string& hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 0;
    };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(digit(hex[i]) << 4 | digit(hex[i + 1])));
    }
    return bytes;
}

// Lowercase, two digits per byte: byte 0x0F gives "0f". fromHex reverses it for any bytes.
std::string toHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 0xF]);
    }
    return hex;
}

// Positional placeholders, bound in order: report code, report path, first page, last page, user
// code, public flag. Rows come back in id order.
constexpr const char* kVisibleRows =
    " WHERE CODREL = ? AND PATHREL = ? AND PAGINA BETWEEN ? AND ?"
    " AND (CODUSUARIO = ? OR FLAGPUBLICO = ?) ORDER BY COMENTARIOID";

// The visible rows of `table` over ODBC, each value read whole: text as text, the drawing as
// bytes.
template <typename Row>
void readVisibleOverOdbc(soci::session& sql, const Table& table, const std::string& userCode,
                         const ReportKey& report, std::int32_t first, std::int32_t last,
                         std::vector<Row>& rows) {
    // The bindings below must follow the placeholder order of kVisibleRows. Columns are read by
    // 1-based index in the order of the SELECT.
    auto st = catalog::OdbcStatement::prepare(
        sql, std::string("SELECT COMENTARIOID, CODUSUARIO, FLAGPUBLICO, PAGINA, ") +
                 table.valueColumn + " FROM " + table.name + kVisibleRows);
    const std::string publicFlag = kPublicFlag;
    st->bindText(report.codRel);
    st->bindText(report.pathRel);
    st->bindInteger(first);
    st->bindInteger(last);
    st->bindText(userCode);
    st->bindText(publicFlag);
    st->execute();
    while (st->fetch()) {
        Row row;
        row.id = st->integer(1);
        // NULL text columns become empty strings.
        row.user = st->text(2).value_or("");
        row.flag = st->text(3).value_or("");
        row.page = static_cast<std::int32_t>(st->integer(4));
        // The Row type picks the reader at compile time: TextNote gets the value as text, any
        // other Row gets it as bytes.
        if constexpr (std::is_same_v<Row, TextNote>) {
            row.text = st->text(5).value_or("");
        } else {
            row.bytes = st->bytes(5).value_or("");
        }
        rows.push_back(std::move(row));
    }
}

// The number of the row just added: the highest of the user's rows on that page, read in the
// transaction of the insert. (ODBC has no portable way to return it from the insert.)
std::int64_t lastRowOverOdbc(soci::session& sql, const Table& table, const std::string& userCode,
                             const PageKey& page) {
    // MAX over no rows is NULL, which the indicator turns into 0.
    long long id = 0;
    soci::indicator none = soci::i_ok;
    // Narrowed to the user, report and page of the insert, and run in the caller's transaction.
    sql << std::string("SELECT MAX(COMENTARIOID) FROM ") + table.name +
               " WHERE CODUSUARIO = :u AND CODREL = :r AND PATHREL = :p AND PAGINA = :g",
        soci::use(userCode), soci::use(page.report.codRel), soci::use(page.report.pathRel),
        soci::use(page.page), soci::into(id, none);
    return none == soci::i_null ? 0 : static_cast<std::int64_t>(id);
}

// Reads the visible rows of `table`.
template <typename Row>
common::Result<std::vector<Row>> readVisible(catalog::DatabaseConnection& connection,
                                             const Table& table, const std::string& userCode,
                                             const ReportKey& report,
                                             std::optional<std::int32_t> page) {
    std::vector<Row> rows;
    auto read = connection.run([&](soci::session& sql) {
        rows.clear();  // a dropped session is reopened and this runs again
        // Without a page the range covers every int32, so all pages are read. Page 5 gives BETWEEN
        // 5 AND 5.
        const std::int32_t first = page.value_or(std::numeric_limits<std::int32_t>::min());
        const std::int32_t last = page.value_or(std::numeric_limits<std::int32_t>::max());
        if (isOdbc(sql)) {
            readVisibleOverOdbc(sql, table, userCode, report, first, last, rows);
            return;
        }
        // Only PostgreSQL drawings come back as hex text, which fromHex decodes below.
        const bool hexValue = isPostgresql(sql) && &table == &kDrawings;
        std::string query = std::string("SELECT COMENTARIOID, CODUSUARIO, FLAGPUBLICO, PAGINA, ") +
                            (hexValue ? "encode(COMENTARIOBIN, 'hex')" : table.valueColumn) +
                            " FROM " + table.name +
                            " WHERE CODREL = :r AND PATHREL = :p AND PAGINA BETWEEN :g AND :h"
                            " AND (CODUSUARIO = :u OR FLAGPUBLICO = :t) ORDER BY COMENTARIOID";
        long long id = 0;
        int rowPage = 0;
        std::string user, flag, value;
        soci::indicator flagNull = soci::i_ok, valueNull = soci::i_ok;
        const std::string publicFlag = kPublicFlag;
        soci::statement st =
            (sql.prepare << query, soci::into(id), soci::into(user), soci::into(flag, flagNull),
             soci::into(rowPage), soci::into(value, valueNull), soci::use(report.codRel),
             soci::use(report.pathRel), soci::use(first), soci::use(last), soci::use(userCode),
             soci::use(publicFlag));
        st.execute();
        while (st.fetch()) {
            Row row;
            row.id = id;
            row.user = user;
            // A NULL flag or value becomes an empty string.
            row.flag = flagNull == soci::i_null ? std::string() : flag;
            row.page = rowPage;
            std::string content = valueNull == soci::i_null ? std::string() : value;
            if constexpr (std::is_same_v<Row, TextNote>) {
                row.text = std::move(content);
            } else {
                row.bytes = hexValue ? fromHex(content) : std::move(content);
            }
            rows.push_back(std::move(row));
        }
    });
    if (!read) return read.error();
    return rows;
}

// Deletes one row by id, under the same report and visibility rules as the reads. A failed run
// returns its status unchanged. Zero affected rows becomes kRefused.
common::Status deleteVisible(catalog::DatabaseConnection& connection, const Table& table,
                             const std::string& userCode, const ReportKey& report,
                             std::int64_t id) {
    long long affected = 0;
    auto deleted = connection.run([&](soci::session& sql) {
        const long long rowId = id;
        const std::string publicFlag = kPublicFlag;
        soci::statement st =
            (sql.prepare << std::string("DELETE FROM ") + table.name +
                                " WHERE COMENTARIOID = :i AND CODREL = :r AND PATHREL = :p"
                                " AND (CODUSUARIO = :u OR FLAGPUBLICO = :t)",
             soci::use(rowId), soci::use(report.codRel), soci::use(report.pathRel),
             soci::use(userCode), soci::use(publicFlag));
        // Runs the statement once; the affected-row count is read right after.
        st.execute(true);
        affected = st.get_affected_rows();
    });
    if (!deleted) return deleted;
    // A missing id, another report's row and another user's private row all end here alike.
    if (affected == 0) {
        return common::makeError(common::ErrorCode::kRefused,
                                 "nenhuma anotação " + std::to_string(id) + " visível");
    }
    return common::Ok{};
}

}  // namespace

AnnotationRepository::AnnotationRepository(catalog::DatabaseConnection& connection,
                                           std::string userCode)
    : connection_(connection), userCode_(std::move(userCode)) {}

// Without a page, notes from every page of the report are returned.
common::Result<std::vector<TextNote>> AnnotationRepository::visibleNotes(
    const ReportKey& report, std::optional<std::int32_t> page) {
    return readVisible<TextNote>(connection_, kNotes, userCode_, report, page);
}

common::Result<std::vector<StoredDrawing>> AnnotationRepository::visibleDrawings(
    const ReportKey& report, std::optional<std::int32_t> page) {
    return readVisible<StoredDrawing>(connection_, kDrawings, userCode_, report, page);
}

// The text goes through noteAsStored first. PostgreSQL and SQLite return the id from the insert
// itself. Other backends insert and then read MAX in one transaction, committed only after both.
// An exception before commit leaves the transaction uncommitted, and the SOCI transaction rolls it
// back when it goes out of scope.
common::Result<std::int64_t> AnnotationRepository::addNote(const PageKey& page, bool isPublic,
                                                           const std::string& text) {
    long long id = 0;
    const std::string stored = noteAsStored(text);
    auto added = connection_.run([&](soci::session& sql) {
        // Public rows get kPublicFlag, which the visibility tests compare against; others get
        // kPrivateFlag.
        const std::string flag = isPublic ? kPublicFlag : kPrivateFlag;
        const std::string insert =
            "INSERT INTO COMENTARIOSTXT (CODUSUARIO, CODREL, PATHREL, FLAGPUBLICO, PAGINA, "
            "COMENTARIOTXT) VALUES (:a, :b, :c, :d, :e, :f)";
        if (canReturnId(sql)) {
            sql << insert + " RETURNING COMENTARIOID", soci::use(userCode_),
                soci::use(page.report.codRel), soci::use(page.report.pathRel), soci::use(flag),
                soci::use(page.page), soci::use(stored), soci::into(id);
        } else {
            soci::transaction transaction(sql);
            sql << insert, soci::use(userCode_), soci::use(page.report.codRel),
                soci::use(page.report.pathRel), soci::use(flag), soci::use(page.page),
                soci::use(stored);
            id = lastRowOverOdbc(sql, kNotes, userCode_, page);
            transaction.commit();
        }
    });
    if (!added) return added.error();
    return static_cast<std::int64_t>(id);
}

// Stores the bytes unchanged, by one of three backend paths, and returns the new row's id.
common::Result<std::int64_t> AnnotationRepository::addDrawing(const PageKey& page, bool isPublic,
                                                              const std::string& storedBytes) {
    long long id = 0;
    auto added = connection_.run([&](soci::session& sql) {
        const std::string flag = isPublic ? kPublicFlag : kPrivateFlag;
        const std::string columns =
            "INSERT INTO COMENTARIOSBIN (CODUSUARIO, CODREL, PATHREL, FLAGPUBLICO, PAGINA, "
            "COMENTARIOBIN) VALUES (:a, :b, :c, :d, :e, ";
        const std::string backend = sql.get_backend_name();
        if (backend == "postgresql") {
            // BYTEA through its hex text: libpq's text parameters end at the first zero byte.
            const std::string hex = toHex(storedBytes);
            sql << columns + "decode(:f, 'hex')) RETURNING COMENTARIOID", soci::use(userCode_),
                soci::use(page.report.codRel), soci::use(page.report.pathRel), soci::use(flag),
                soci::use(page.page), soci::use(hex), soci::into(id);
        } else if (backend == "sqlite3") {
            // A bound string would be stored as TEXT; the batch programs read a BLOB.
            soci::blob value(sql);
            // Empty bytes leave the blob unwritten instead of writing zero length.
            if (!storedBytes.empty()) value.write(0, storedBytes.data(), storedBytes.size());
            sql << columns + ":f) RETURNING COMENTARIOID", soci::use(userCode_),
                soci::use(page.report.codRel), soci::use(page.report.pathRel), soci::use(flag),
                soci::use(page.page), soci::use(value), soci::into(id);
        } else {
            // The database library passes ODBC values only as text: the bytes are bound here.
            soci::transaction transaction(sql);
            {
                auto insert = catalog::OdbcStatement::prepare(
                    sql,
                    "INSERT INTO COMENTARIOSBIN (CODUSUARIO, CODREL, PATHREL, "
                    "FLAGPUBLICO, PAGINA, COMENTARIOBIN) VALUES (?, ?, ?, ?, ?, ?)");
                // Bound in column order: four texts, then the page, then the bytes.
                const std::string params[] = {userCode_, page.report.codRel, page.report.pathRel,
                                              flag};
                for (const std::string& value : params) insert->bindText(value);
                insert->bindInteger(page.page);
                insert->bindBytes(storedBytes);
                insert->execute();
            }
            // Read before commit, inside the insert's transaction.
            id = lastRowOverOdbc(sql, kDrawings, userCode_, page);
            transaction.commit();
        }
    });
    if (!added) return added.error();
    return static_cast<std::int64_t>(id);
}

common::Status AnnotationRepository::deleteNote(const ReportKey& report, std::int64_t id) {
    return deleteVisible(connection_, kNotes, userCode_, report, id);
}

common::Status AnnotationRepository::deleteDrawing(const ReportKey& report, std::int64_t id) {
    return deleteVisible(connection_, kDrawings, userCode_, report, id);
}

}  // namespace vellumark::annotations
