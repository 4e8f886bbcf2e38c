#pragma once
// Connection numbers: random, tied to the user who logged in, kept in the catalogue table
// CONEXOESREMOTAS so that every server on a shared catalogue accepts them. Each server keeps
// what it has verified in memory: the user, a keyed digest of the password (never the
// password), and the reports the access check let that connection open.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/catalog/field_blocking.h"
#include "core/common/result.h"
#include "server/guarded_catalogue.h"
#include "server/users_file.h"

namespace vellumark::server {

// A report the access check allowed on a connection, with the user's blocking rules for it.
struct Grant {
    catalog::ArrayOfTgArrBloqCampos rules;
};

class ConnectionTable {
  public:
    ConnectionTable(GuardedCatalogue& catalogue, const UsersFile& users);

    // A new connection number for `userCode` (whose password was verified); an error when the
    // catalogue cannot record it.
    common::Result<std::int32_t> open(const std::string& userCode, const std::string& password);

    // Whether `id` is a live connection of `userCode` and `password` is that user's. A number
    // this server has not seen is looked up in the catalogue and the password verified once.
    bool live(std::int32_t id, const std::string& userCode, const std::string& password);

    std::optional<Grant> grant(std::int32_t id, const std::string& report) const;
    void addGrant(std::int32_t id, const std::string& report, Grant grant);

  private:
    struct Known {
        std::string userCode;
        std::string passwordTag;
        std::map<std::string, Grant> grants;
    };
    std::string tag(const std::string& password) const;

    GuardedCatalogue& catalogue_;
    const UsersFile& users_;
    std::string key_;  // random per run: digests are worthless outside this process
    mutable std::mutex mutex_;
    std::map<std::int32_t, Known> known_;
};

}  // namespace vellumark::server
