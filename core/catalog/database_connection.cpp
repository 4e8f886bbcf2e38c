#include "core/catalog/database_connection.h"

#include <soci/odbc/soci-odbc.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "core/catalog/connection_target.h"
#include "core/catalog/data_link_file.h"
#include "core/common/paths.h"

namespace vellumark::catalog {

namespace {

const soci::backend_factory& factoryFor(Backend backend) {
    switch (backend) {
        case Backend::kPostgresql:
            return *soci::factory_postgresql();
        case Backend::kOdbc:
            return *soci::factory_odbc();
        case Backend::kSqlite:
            break;
    }
    return *soci::factory_sqlite3();
}

}  // namespace

DatabaseConnection::DatabaseConnection(std::string dataLinkName,
                                       std::filesystem::path programDirectory)
    : dataLinkName_(std::move(dataLinkName)), programDirectory_(std::move(programDirectory)) {}

DatabaseConnection::~DatabaseConnection() = default;

common::Status DatabaseConnection::open(std::chrono::seconds timeout, bool createSqliteFile) {
    if (connected()) return common::Ok{};
    close();
    auto fail = [&](common::Error error) -> common::Status {
        lastError_ = error.message;
        return error;
    };
    auto found = common::findConfigurationFile(programDirectory_, dataLinkName_);
    if (!found) {
        return fail(common::makeError(common::ErrorCode::kUnavailable,
                                      "Arquivo de conexão não encontrado: " + dataLinkName_));
    }
    auto file = readDataLinkFile(*found);
    if (!file) return fail(file.error());
    auto target = connectionTargetFor(*file, timeout);
    if (!target) return fail(target.error());
    if (target->backend == Backend::kSqlite && !createSqliteFile &&
        !std::filesystem::is_regular_file(target->sqliteFile)) {
        return fail(common::makeError(common::ErrorCode::kUnavailable,
                                      "Banco de dados não encontrado: " + target->describe()));
    }
    try {
        session_ =
            std::make_unique<soci::session>(factoryFor(target->backend), target->connectString);
    } catch (const soci::soci_error& e) {
        session_.reset();
        return fail(common::makeError(common::ErrorCode::kUnavailable, e.get_error_message()));
    }
    lastError_.clear();
    return common::Ok{};
}

bool DatabaseConnection::connected() const {
    return session_ && session_->is_connected();
}

void DatabaseConnection::close() {
    session_.reset();
}

soci::session* DatabaseConnection::session() {
    if (!open()) return nullptr;
    return session_.get();
}

void DatabaseConnection::forgetIfLost() {
    if (session_ && !session_->is_connected()) session_.reset();
}

DatabaseConnections::DatabaseConnections(const std::filesystem::path& programDirectory)
    : catalogue_(kCatalogueDataLink, programDirectory),
      events_(kEventsDataLink, programDirectory),
      log_(kLogDataLink, programDirectory) {}

DatabaseConnections::~DatabaseConnections() {
    shutdown();
}

void DatabaseConnections::openAtStartUp() {
    for (DatabaseConnection* c : {&catalogue_, &events_, &log_}) (void)c->open();
}

void DatabaseConnections::shutdown() {
    catalogue_.close();
    log_.close();
    events_.close();
}

}  // namespace vellumark::catalog
