/*
 * Keeps web-viewer sessions and the reports each session opened as catalogue rows, and makes the
 * random ids and hashes that key them. create sweeps ended sessions, then inserts a row keyed by
 * the SHA-256 of a fresh 64-digit id and returns the id to the caller only. find hashes the
 * presented id, reads the row through a statement prepared once per connection, and either
 * refuses, removes an expired session, or returns it, now and then writing the last use. The
 * report calls key each row by both the session hash and the handle, and report rows are always
 * deleted before the session row they belong to.
 */
#include "server/web/web_sessions.h"

#include <soci/soci.h>
#include <sodium.h>

#include <algorithm>

#include "core/catalog/query_columns.h"
#include "server/table_time.h"

namespace vellumark::server::web {
namespace {

using common::ErrorCode;
using common::makeError;

std::string hex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex writes a terminating NUL, so the buffer holds one extra char that pop_back
    // drops: 32 bytes give 65 chars, then 64 hex digits.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

bool isHex(const std::string& text, std::size_t length) {
    // Only lower-case digits pass, which is what hex() writes; the exact length makes malformed
    // input fail before any database work.
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The session row, read at every call of a session: parsed and planned once per connection.
struct SessionRowQuery : catalog::DatabaseConnection::SessionState {
    std::string hash;
    catalog::TextColumn user, csrf, started, lastUse;
    soci::statement statement;
    // soci::use binds `hash` by reference, so setting `hash` before each execute reruns the
    // prepared statement for a new session without preparing it again.
    explicit SessionRowQuery(soci::session& sql)
        : statement((sql.prepare << "SELECT CODUSUARIO, CSRF, INICIO, ULTIMOUSO FROM SESSOESWEB "
                                    "WHERE HASHSESSAO = :h",
                     user.into(), csrf.into(), started.into(), lastUse.into(), soci::use(hash))) {}
};

}  // namespace

std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string sha256Hex(const std::string& text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return hex(digest, sizeof digest);
}

WebSessions::WebSessions(GuardedCatalogue& catalogue, SessionLifetimes lifetimes, WallClock clock)
    : catalogue_(catalogue), lifetimes_(lifetimes), clock_(std::move(clock)) {}

common::Result<std::pair<std::string, WebSession>> WebSessions::create(
    const std::string& userCode) {
    const auto now = clock_();
    const std::string start = timeText(now);
    // Cutoffs for the sweep: with a 30-minute idle lifetime and now at 12:00, rows last used
    // before 11:30 are ended.
    const std::string startedBefore = timeText(now - lifetimes_.absolute);
    const std::string usedBefore = timeText(now - lifetimes_.idle);
    std::string id = randomHex(32);
    WebSession session{sha256Hex(id), userCode, randomHex(32)};
    bool inserted = catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        if (!dbs.catalogue().open()) return false;
        // Ended sessions of any server; a failure here only leaves them for later.
        (void)dbs.catalogue().run([&](soci::session& sql) {
            // Report rows go first, because the subquery finds their sessions only while the
            // SESSOESWEB rows still exist.
            sql << "DELETE FROM SESSOESWEBRELATORIOS WHERE HASHSESSAO IN (SELECT HASHSESSAO "
                   "FROM SESSOESWEB WHERE INICIO < :s OR ULTIMOUSO < :u)",
                soci::use(startedBefore), soci::use(usedBefore);
            sql << "DELETE FROM SESSOESWEB WHERE INICIO < :s OR ULTIMOUSO < :u",
                soci::use(startedBefore), soci::use(usedBefore);
        });
        // Only the insert decides the result; a closed catalogue or a failed insert gives
        // kUnavailable, and the id never reaches the caller.
        return static_cast<bool>(dbs.catalogue().run([&](soci::session& sql) {
            sql << "INSERT INTO SESSOESWEB (HASHSESSAO, CODUSUARIO, CSRF, INICIO, ULTIMOUSO) "
                   "VALUES (:h, :u, :c, :i, :l)",
                soci::use(session.hash), soci::use(session.userCode), soci::use(session.csrf),
                soci::use(start), soci::use(start);
        }));
    });
    if (!inserted) {
        return makeError(ErrorCode::kUnavailable, "Base de sessões indisponível");
    }
    return std::pair{std::move(id), std::move(session)};
}

common::Result<WebSession> WebSessions::find(const std::string& id) {
    // A malformed id gets the same kNoSession as an unknown one, and no query is made.
    if (!isHex(id, 64)) return makeError(ErrorCode::kRefused, kNoSession);
    const auto now = clock_();
    WebSession session{sha256Hex(id), {}, {}};
    std::string started, lastUse;
    bool found = false;
    catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        catalog::DatabaseConnection& catalogue = dbs.catalogue();
        if (!catalogue.open()) return;
        (void)catalogue.run([&](soci::session& sql) {
            // Built on the first call on this connection and reused afterwards.
            auto& query = catalogue.sessionState<SessionRowQuery>(
                [&] { return std::make_unique<SessionRowQuery>(sql); });
            query.hash = session.hash;
            // execute(true) fetches the first row; a missing row or any NULL column counts as not
            // found.
            found = query.statement.execute(true) && query.user.indicator == soci::i_ok &&
                    query.csrf.indicator == soci::i_ok && query.started.indicator == soci::i_ok &&
                    query.lastUse.indicator == soci::i_ok;
            // One row at most; reading to the end leaves no cursor or read lock open.
            while (query.statement.fetch()) {
            }
            if (!found) return;
            session.userCode = query.user.value;
            session.csrf = query.csrf.value;
            started = query.started.value;
            lastUse = query.lastUse.value;
        });
    });
    if (!found) return makeError(ErrorCode::kRefused, kNoSession);
    auto start = parseTime(started);
    auto last = parseTime(lastUse);
    // The limits use >=, so with a 30-minute idle lifetime a session last used exactly 30:00 ago
    // has ended; a time that cannot be parsed also ends the session, and its rows are removed.
    if (!start || !last || now - *start >= lifetimes_.absolute || now - *last >= lifetimes_.idle) {
        remove(session.hash);
        return makeError(ErrorCode::kRefused, kSessionExpired);
    }
    // The last use is written now and then, so a busy session costs no write per call; the
    // idle lifetime is far longer than the interval.
    const auto recordEvery = std::clamp<std::chrono::seconds>(
        lifetimes_.idle / 4, std::chrono::seconds(1), std::chrono::seconds(60));
    // idle/4 is clamped to 1–60 s: 30 minutes gives 450 s, so 60 s; 2 s gives 0 s by integer
    // division, so 1 s. Update failures are ignored, since the session stays valid until the idle
    // limit.
    if (now - *last >= recordEvery) {
        const std::string text = timeText(now);
        catalogue_.with([&](catalog::DatabaseConnections& dbs) {
            (void)dbs.catalogue().run([&](soci::session& sql) {
                sql << "UPDATE SESSOESWEB SET ULTIMOUSO = :l WHERE HASHSESSAO = :h",
                    soci::use(text), soci::use(session.hash);
            });
        });
    }
    return session;
}

void WebSessions::remove(const std::string& hash) {
    catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        (void)dbs.catalogue().run([&](soci::session& sql) {
            // Same order as the sweep in create: the session's reports, then the session.
            sql << "DELETE FROM SESSOESWEBRELATORIOS WHERE HASHSESSAO = :h", soci::use(hash);
            sql << "DELETE FROM SESSOESWEB WHERE HASHSESSAO = :h", soci::use(hash);
        });
    });
}

void WebSessions::end(const WebSession& session) {
    remove(session.hash);
}

common::Status WebSessions::addReport(const WebSession& session, const std::string& handle,
                                      const std::string& path) {
    // Unlike create, no open() check is made here; a failed run is reported as kUnavailable.
    bool inserted = catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        return static_cast<bool>(dbs.catalogue().run([&](soci::session& sql) {
            sql << "INSERT INTO SESSOESWEBRELATORIOS (HASHSESSAO, HANDLE, PATHREL) "
                   "VALUES (:h, :r, :p)",
                soci::use(session.hash), soci::use(handle), soci::use(path);
        }));
    });
    if (!inserted) return makeError(ErrorCode::kUnavailable, "Base de sessões indisponível");
    return common::Ok{};
}

std::optional<std::string> WebSessions::reportPath(const WebSession& session,
                                                   const std::string& handle) {
    // A handle that is not exactly 32 lower-case hex digits is treated as not opened, without a
    // query.
    if (!isHex(handle, 32)) return std::nullopt;
    std::optional<std::string> path;
    catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        (void)dbs.catalogue().run([&](soci::session& sql) {
            std::string found;
            soci::indicator ind = soci::i_ok;
            // Matching on the session hash as well means a handle opened by another session finds
            // nothing.
            sql << "SELECT PATHREL FROM SESSOESWEBRELATORIOS WHERE HASHSESSAO = :h AND "
                   "HANDLE = :r",
                soci::into(found, ind), soci::use(session.hash), soci::use(handle);
            // No row, or a NULL PATHREL, leaves the result empty.
            if (sql.got_data() && ind == soci::i_ok) path = found;
        });
    });
    return path;
}

void WebSessions::removeReport(const WebSession& session, const std::string& handle) {
    catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        (void)dbs.catalogue().run([&](soci::session& sql) {
            sql << "DELETE FROM SESSOESWEBRELATORIOS WHERE HASHSESSAO = :h AND HANDLE = :r",
                soci::use(session.hash), soci::use(handle);
        });
    });
}

}  // namespace vellumark::server::web
