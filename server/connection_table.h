#pragma once
// Connection numbers: random, tied to the user who logged in, kept in the catalogue table
// CONEXOESREMOTAS so that every server on a shared catalogue accepts them. A connection ends
// when it has not been used for the idle lifetime or has lived its absolute lifetime, on
// whichever server; its row is then removed, and every login sweeps the rows that ended.
// Each server keeps what it has verified in memory: the user, a keyed digest of the password
// (never the password), when the connection was last used, and the reports the access check
// let that connection open.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/catalog/access_grant.h"
#include "core/common/result.h"
#include "server/guarded_catalogue.h"
#include "server/hash_check_limit.h"
#include "server/users_file.h"

namespace vellumark::server {

struct ConnectionLifetimes {
    std::chrono::seconds idle = std::chrono::minutes(30);
    std::chrono::seconds absolute = std::chrono::hours(12);
};

// The wall clock connections are timed by (shared with the other servers through the table).
using WallClock = std::function<std::chrono::system_clock::time_point()>;

class ConnectionTable {
  public:
    ConnectionTable(GuardedCatalogue& catalogue, const UsersFile& users, HashCheckLimit& hashChecks,
                    ConnectionLifetimes lifetimes, WallClock clock);

    // A new connection number for `userCode` (whose password was verified); an error when the
    // catalogue cannot record it. Removes the rows of connections that have ended.
    common::Result<std::int32_t> open(const std::string& userCode, const std::string& password);

    // Whether `id` is a live connection of `userCode` and `password` is that user's; a live
    // connection counts as used now. A number this server has not seen is looked up in the
    // catalogue and the password verified once.
    bool live(std::int32_t id, const std::string& userCode, const std::string& password);

    std::optional<catalog::AccessGrant> grant(std::int32_t id, const std::string& report) const;
    // Records what the latest access check decided: an allowing grant, or none (a refusal).
    void setGrant(std::int32_t id, const std::string& report,
                  std::optional<catalog::AccessGrant> grant);

  private:
    using TimePoint = std::chrono::system_clock::time_point;
    struct Known {
        std::string userCode;
        std::string passwordTag;
        TimePoint started;
        TimePoint lastUse;
        TimePoint lastRecorded;  // the last use written to the table
        std::map<std::string, catalog::AccessGrant> grants;
    };
    struct Row {
        std::string userCode;
        TimePoint started;
        TimePoint lastUse;
    };
    std::string tag(const std::string& password) const;
    bool ended(TimePoint started, TimePoint lastUse, TimePoint now) const;
    std::optional<Row> readRow(std::int32_t id);
    void recordUse(std::int32_t id, TimePoint when);
    void remove(std::int32_t id);
    // Checks a number this server has not verified yet.
    bool adopt(std::int32_t id, const std::string& userCode, const std::string& password,
               TimePoint now);

    GuardedCatalogue& catalogue_;
    const UsersFile& users_;
    HashCheckLimit& hashChecks_;
    ConnectionLifetimes lifetimes_;
    WallClock clock_;
    std::string key_;  // random per run: digests are worthless outside this process
    mutable std::mutex mutex_;
    std::map<std::int32_t, Known> known_;
};

}  // namespace vellumark::server
