/*
 * ConnectionTable tracks remote connections in the CONEXOESREMOTAS table reached through the
 * guarded catalogue, plus known_, a local cache under mutex_ of connections this server has
 * checked. Each cached entry holds the user, a keyed hash of the password, its start, last-use and
 * last-recorded times, and access grants per report. open purges ended rows and inserts a random
 * nonzero id. live checks an id on each call: from the cache when it can, through adopt for ids
 * not cached here, and against the table once the cached entry has gone idle. remove drops both
 * the cache entry and the row.
 */
#include "server/connection_table.h"

#include <soci/soci.h>
#include <sodium.h>

#include <algorithm>

#include "server/table_time.h"

namespace vellumark::server {
using std::chrono::system_clock;

ConnectionTable::ConnectionTable(GuardedCatalogue& catalogue, const UsersFile& users,
                                 HashCheckLimit& hashChecks, ConnectionLifetimes lifetimes,
                                 WallClock clock)
    : catalogue_(catalogue),
      users_(users),
      hashChecks_(hashChecks),
      lifetimes_(lifetimes),
      clock_(std::move(clock)),
      key_(crypto_generichash_KEYBYTES, '\0') {
    // A random key per instance, so a password is kept only as a tag that no other instance can
    // reproduce.
    randombytes_buf(key_.data(), key_.size());
}

// A keyed BLAKE2b digest of the password, crypto_generichash_BYTES long, compared later instead of
// the password itself.
std::string ConnectionTable::tag(const std::string& password) const {
    std::string digest(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                       reinterpret_cast<const unsigned char*>(key_.data()), key_.size());
    return digest;
}

bool ConnectionTable::ended(TimePoint started, TimePoint lastUse, TimePoint now) const {
    // Either limit ends a connection, and reaching it exactly already counts: idle 30 min with
    // exactly 30 min since last use is ended.
    return now - started >= lifetimes_.absolute || now - lastUse >= lifetimes_.idle;
}

common::Result<std::int32_t> ConnectionTable::open(const std::string& userCode,
                                                   const std::string& password) {
    const TimePoint now = clock_();
    const std::string start = timeText(now);
    const std::string startedBefore = timeText(now - lifetimes_.absolute);
    const std::string usedBefore = timeText(now - lifetimes_.idle);
    std::int32_t id = 0;
    catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        // Connections that ended on any server; a failure here only leaves them for later.
        (void)dbs.catalogue().run([&](soci::session& sql) {
            // Rows that never recorded a use are judged idle from their start.
            sql << "DELETE FROM CONEXOESREMOTAS WHERE INICIO < :s OR "
                   "COALESCE(ULTIMOUSO, INICIO) < :u",
                soci::use(startedBefore), soci::use(usedBefore);
        });
        // A clash with a live number is retried; a few tries can only fail on a broken database.
        for (int attempt = 0; attempt < 8 && id == 0; ++attempt) {
            // randombytes_uniform gives 0 to 0x7FFFFFFE, so ids run from 1 to 0x7FFFFFFF; 0 stays
            // free to mean none, which live refuses.
            auto candidate = static_cast<std::int32_t>(randombytes_uniform(0x7FFFFFFF) + 1);
            auto inserted = dbs.catalogue().run([&](soci::session& sql) {
                sql << "INSERT INTO CONEXOESREMOTAS (CONNECTIONID, CODUSUARIO, INICIO, "
                       "ULTIMOUSO) VALUES (:i, :u, :t, :l)",
                    soci::use(candidate), soci::use(userCode), soci::use(start), soci::use(start);
            });
            // A failed insert leaves id 0, and the next attempt draws another number.
            if (inserted) id = candidate;
        }
    });
    if (id == 0) {
        return common::makeError(common::ErrorCode::kUnavailable,
                                 "Base de conexões remotas indisponível");
    }
    std::lock_guard lock(mutex_);
    // Ended cached entries are cleared here, on each open.
    std::erase_if(known_, [&](const auto& entry) {
        return ended(entry.second.started, entry.second.lastUse, now);
    });
    // Start, last use and last recording are all now, and there are no grants yet.
    known_[id] = Known{userCode, tag(password), now, now, now, {}};
    return id;
}

std::optional<ConnectionTable::Row> ConnectionTable::readRow(std::int32_t id) {
    std::optional<Row> row;
    catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        (void)dbs.catalogue().run([&](soci::session& sql) {
            // The row starts empty each time the lambda runs.
            row.reset();
            std::string owner, started, lastUse;
            soci::indicator ownerInd = soci::i_ok, startedInd = soci::i_ok, lastInd = soci::i_ok;
            sql << "SELECT CODUSUARIO, INICIO, COALESCE(ULTIMOUSO, INICIO) FROM CONEXOESREMOTAS "
                   "WHERE CONNECTIONID = :i",
                soci::into(owner, ownerInd), soci::into(started, startedInd),
                soci::into(lastUse, lastInd), soci::use(id);
            // No row, a null column or an unparsable time leaves the result empty, which callers
            // treat as an unknown connection.
            if (!sql.got_data() || ownerInd != soci::i_ok || startedInd != soci::i_ok ||
                lastInd != soci::i_ok) {
                return;
            }
            auto start = parseTime(started);
            auto last = parseTime(lastUse);
            if (start && last) row = Row{owner, *start, *last};
        });
    });
    return row;
}

void ConnectionTable::recordUse(std::int32_t id, TimePoint when) {
    const std::string text = timeText(when);
    catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        (void)dbs.catalogue().run([&](soci::session& sql) {
            sql << "UPDATE CONEXOESREMOTAS SET ULTIMOUSO = :l WHERE CONNECTIONID = :i",
                soci::use(text), soci::use(id);
        });
    });
}

void ConnectionTable::remove(std::int32_t id) {
    {
        std::lock_guard lock(mutex_);
        // The cache entry goes first, under the lock, so this server stops accepting the id before
        // the table row is deleted.
        known_.erase(id);
    }
    catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        (void)dbs.catalogue().run([&](soci::session& sql) {
            sql << "DELETE FROM CONEXOESREMOTAS WHERE CONNECTIONID = :i", soci::use(id);
        });
    });
}

bool ConnectionTable::live(std::int32_t id, const std::string& userCode,
                           const std::string& password) {
    if (id == 0) return false;
    const TimePoint now = clock_();
    // The last use goes to the table now and then, so that another server sharing it sees
    // the connection in use without a write per call.
    const auto recordEvery = std::clamp<std::chrono::seconds>(
        lifetimes_.idle / 4, std::chrono::seconds(1), std::chrono::seconds(60));
    // The decision is taken under the lock; database work happens after it is released.
    enum class Next { kAdopt, kRefuse, kAccept, kAcceptAndRecord, kAskTable, kRemove } next;
    {
        std::lock_guard lock(mutex_);
        auto found = known_.find(id);
        if (found == known_.end()) {
            next = Next::kAdopt;
        } else {
            Known& k = found->second;
            // sodium_memcmp compares in constant time; a different user or password is refused
            // without touching the table.
            if (k.userCode != userCode || sodium_memcmp(k.passwordTag.data(), tag(password).data(),
                                                        crypto_generichash_BYTES) != 0) {
                next = Next::kRefuse;
            } else if (now - k.started >= lifetimes_.absolute) {
                next = Next::kRemove;
            } else if (now - k.lastUse >= lifetimes_.idle) {
                // The local last use is stale, but the shared table may hold a later one.
                next = Next::kAskTable;  // it may have been used on another server
            } else {
                k.lastUse = now;
                // Most accepted calls write nothing; one in each recordEvery updates the table.
                next = now - k.lastRecorded >= recordEvery ? Next::kAcceptAndRecord : Next::kAccept;
                if (next == Next::kAcceptAndRecord) k.lastRecorded = now;
            }
        }
    }
    switch (next) {
        case Next::kAdopt:
            return adopt(id, userCode, password, now);
        case Next::kRefuse:
            return false;
        case Next::kAccept:
            return true;
        case Next::kAcceptAndRecord:
            recordUse(id, now);
            return true;
        case Next::kRemove:
            remove(id);
            return false;
        case Next::kAskTable:
            break;
    }
    auto row = readRow(id);
    // Checked against the table's times, so a use recorded by another server keeps the connection
    // alive.
    if (!row || row->userCode != userCode || ended(row->started, row->lastUse, now)) {
        remove(id);
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        auto found = known_.find(id);
        // The entry may have been removed meanwhile; it is updated only if still present.
        if (found != known_.end()) found->second.lastUse = found->second.lastRecorded = now;
    }
    recordUse(id, now);
    return true;
}

// For an id not cached here: the row must exist for this user and be live, and then the password
// is fully verified, under hashChecks_, since no tag exists to compare.
bool ConnectionTable::adopt(std::int32_t id, const std::string& userCode,
                            const std::string& password, TimePoint now) {
    auto row = readRow(id);
    if (!row || row->userCode != userCode) return false;
    if (ended(row->started, row->lastUse, now)) {
        remove(id);
        return false;
    }
    if (!users_.verify(userCode, password, hashChecks_)) return false;
    {
        std::lock_guard lock(mutex_);
        // try_emplace keeps an entry another thread cached in the meantime.
        known_.try_emplace(id, Known{userCode, tag(password), row->started, now, now, {}});
    }
    recordUse(id, now);
    return true;
}

// Grants live only in the cache: an unknown id or uncached report gives nothing, so the caller
// must work it out.
std::optional<catalog::AccessGrant> ConnectionTable::grant(std::int32_t id,
                                                           const std::string& report) const {
    std::lock_guard lock(mutex_);
    auto found = known_.find(id);
    if (found == known_.end()) return std::nullopt;
    auto g = found->second.grants.find(report);
    if (g == found->second.grants.end()) return std::nullopt;
    return g->second;
}

void ConnectionTable::setGrant(std::int32_t id, const std::string& report,
                               std::optional<catalog::AccessGrant> grant) {
    std::lock_guard lock(mutex_);
    auto found = known_.find(id);
    if (found == known_.end()) return;
    // An empty grant erases the report's cached grant; an unknown id changes nothing.
    if (grant) {
        found->second.grants.insert_or_assign(report, std::move(*grant));
    } else {
        found->second.grants.erase(report);
    }
}

}  // namespace vellumark::server
