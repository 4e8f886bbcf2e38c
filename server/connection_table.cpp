#include "server/connection_table.h"

#include <soci/soci.h>
#include <sodium.h>

#include <chrono>
#include <ctime>

namespace vellumark::server {
namespace {

std::string now() {
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

}  // namespace

ConnectionTable::ConnectionTable(GuardedCatalogue& catalogue, const UsersFile& users)
    : catalogue_(catalogue), users_(users), key_(crypto_generichash_KEYBYTES, '\0') {
    randombytes_buf(key_.data(), key_.size());
}

std::string ConnectionTable::tag(const std::string& password) const {
    std::string digest(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                       reinterpret_cast<const unsigned char*>(key_.data()), key_.size());
    return digest;
}

common::Result<std::int32_t> ConnectionTable::open(const std::string& userCode,
                                                   const std::string& password) {
    std::int32_t id = 0;
    catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        // A clash with a live number is retried; a few tries can only fail on a broken database.
        for (int attempt = 0; attempt < 8 && id == 0; ++attempt) {
            auto candidate = static_cast<std::int32_t>(randombytes_uniform(0x7FFFFFFF) + 1);
            std::string start = now();
            auto inserted = dbs.catalogue().run([&](soci::session& sql) {
                sql << "INSERT INTO CONEXOESREMOTAS (CONNECTIONID, CODUSUARIO, INICIO) "
                       "VALUES (:i, :u, :t)",
                    soci::use(candidate), soci::use(userCode), soci::use(start);
            });
            if (inserted) id = candidate;
        }
    });
    if (id == 0) {
        return common::makeError(common::ErrorCode::kUnavailable,
                                 "Base de conexões remotas indisponível");
    }
    std::lock_guard lock(mutex_);
    known_[id] = Known{userCode, tag(password), {}};
    return id;
}

bool ConnectionTable::live(std::int32_t id, const std::string& userCode,
                           const std::string& password) {
    if (id == 0) return false;
    {
        std::lock_guard lock(mutex_);
        auto found = known_.find(id);
        if (found != known_.end()) {
            return found->second.userCode == userCode &&
                   sodium_memcmp(found->second.passwordTag.data(), tag(password).data(),
                                 crypto_generichash_BYTES) == 0;
        }
    }
    std::string owner;
    catalogue_.with([&](catalog::DatabaseConnections& dbs) {
        auto read = dbs.catalogue().run([&](soci::session& sql) {
            owner.clear();
            soci::indicator ind = soci::i_ok;
            sql << "SELECT CODUSUARIO FROM CONEXOESREMOTAS WHERE CONNECTIONID = :i",
                soci::into(owner, ind), soci::use(id);
            if (!sql.got_data() || ind != soci::i_ok) owner.clear();
        });
        if (!read) owner.clear();
    });
    if (owner.empty() || owner != userCode || !users_.verify(userCode, password)) return false;
    std::lock_guard lock(mutex_);
    known_.try_emplace(id, Known{userCode, tag(password), {}});
    return true;
}

std::optional<Grant> ConnectionTable::grant(std::int32_t id, const std::string& report) const {
    std::lock_guard lock(mutex_);
    auto found = known_.find(id);
    if (found == known_.end()) return std::nullopt;
    auto g = found->second.grants.find(report);
    if (g == found->second.grants.end()) return std::nullopt;
    return g->second;
}

void ConnectionTable::addGrant(std::int32_t id, const std::string& report, Grant grant) {
    std::lock_guard lock(mutex_);
    auto found = known_.find(id);
    if (found != known_.end()) found->second.grants.insert_or_assign(report, std::move(grant));
}

}  // namespace vellumark::server
