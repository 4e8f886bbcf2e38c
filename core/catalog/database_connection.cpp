/*
 * Finds the archive's data link files, opens the databases they describe and runs SQL on them.
 * DataLinkFolders picks the folder a file comes from. openWith reads that file into a connection
 * target, checks or creates the SQLite file, loads the back end and opens the session, recording
 * lastError_ on every failure. run is where statements go: it opens on demand, drops the
 * per-session state after any database error and retries once when the session was lost.
 * DatabaseConnections owns the three connections and closes them when destroyed.
 */
#include "core/catalog/database_connection.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <soci/soci.h>

#include "core/catalog/connection_target.h"
#include "core/catalog/data_link_file.h"
#include "core/catalog/database_backends.h"
#include "core/common/paths.h"

namespace vellumark::catalog {

namespace {

// Audit rows then cost no flush of their own: a row survives a crash of the program, though
// not necessarily a power cut, and readers never wait on a writer.
void useWriteAheadLog(soci::session& sql) {
    try {
        sql << "PRAGMA journal_mode=WAL";
    } catch (const soci::soci_error&) {
        // A database this user may only read, or one another program holds in its old
        // journal mode, stays in that mode; it still works, only slower to write.
    }
    // This statement is outside the try, so a failure here propagates to openWith, whose catch
    // turns it into a failed open.
    sql << "PRAGMA synchronous=NORMAL";
}

// An empty file is an empty SQLite database. Made here, not by the database library, so its
// access is set before any row reaches it whatever the umask says.
common::Status createPrivateFile(const std::filesystem::path& file, const NewSqliteFile& access) {
    auto error = [&](const std::string& why) {
        return common::makeError(common::ErrorCode::kIo,
                                 "Erro ao criar " + file.string() + ": " + why);
    };
    // The group is resolved before the file exists, so an unknown group leaves nothing on disk.
    std::optional<gid_t> gid;
    if (access.group) {
        // This is scratch space for the entry's strings. A group record larger than this makes
        // getgrnam_r fail, and that is reported as the group not being found.
        std::vector<char> buffer(16384);
        group entry{};
        group* found = nullptr;
        int failed =
            ::getgrnam_r(access.group->c_str(), &entry, buffer.data(), buffer.size(), &found);
        if (failed != 0 || found == nullptr) return error("grupo não encontrado: " + *access.group);
        gid = found->gr_gid;
    }
    const mode_t mode = gid ? 0640 : 0600;
    // The file is always created as 0600, so nothing wider exists before fchmod. O_EXCL makes an
    // existing file or a concurrent creator fail here, and O_NOFOLLOW refuses a symlink at the
    // path. With a group, chown comes first and the mode widens to 0640 only if chown succeeds.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return error(std::strerror(errno));
    bool done =
        (!gid || ::fchown(fd, static_cast<uid_t>(-1), *gid) == 0) && ::fchmod(fd, mode) == 0;
    const int savedErrno = errno;
    ::close(fd);
    // The half-prepared file is removed so that a later openOrCreate can create it again instead
    // of failing on O_EXCL.
    if (!done) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return error(std::strerror(savedErrno));
    }
    return common::Ok{};
}

}  // namespace

DataLinkFolders DataLinkFolders::standard(std::filesystem::path programDirectory) {
    return {std::move(programDirectory), common::userConfigDirectory(), "/etc/vellumark"};
}

bool DataLinkFolders::administratorManaged() const {
    // Without a system folder, no workstation counts as the administrator's.
    if (system.empty()) return false;
    return common::findFileIgnoringCase(system, kCatalogueDataLink).has_value() ||
           common::findFileIgnoringCase(system, kEventsDataLink).has_value();
}

std::optional<std::filesystem::path> DataLinkFolders::find(std::string_view dataLinkName) const {
    const bool managed = administratorManaged();
    const std::filesystem::path none;
    // When managed, the order is system, then program, then nothing. Otherwise it is program, then
    // user, then system. For example, once Vellumark.udl is in the system folder, the user's
    // folder is not searched for any name.
    for (const std::filesystem::path* dir :
         {managed ? &system : &program, managed ? &program : &user, managed ? &none : &system}) {
        if (dir->empty()) continue;
        if (auto found = common::findFileIgnoringCase(*dir, dataLinkName)) return found;
    }
    return std::nullopt;
}

DatabaseConnection::DatabaseConnection(std::string dataLinkName, DataLinkFolders folders)
    : dataLinkName_(std::move(dataLinkName)), folders_(std::move(folders)) {}

DatabaseConnection::~DatabaseConnection() = default;

common::Status DatabaseConnection::open(std::chrono::seconds timeout) {
    bool created = false;
    return openWith(timeout, nullptr, created);
}

common::Result<bool> DatabaseConnection::openOrCreate(const NewSqliteFile& access,
                                                      std::chrono::seconds timeout) {
    bool created = false;
    if (auto opened = openWith(timeout, &access, created); !opened) return opened.error();
    return created;
}

common::Status DatabaseConnection::openWith(std::chrono::seconds timeout,
                                            const NewSqliteFile* create, bool& created) {
    // A session that exists but has dropped is not reused: close discards it and its state before
    // the lookup starts again.
    if (connected()) return common::Ok{};
    close();
    // Every failure leaves session_ empty and its message in lastError_; success clears
    // lastError_.
    auto fail = [&](common::Error error) -> common::Status {
        session_.reset();
        lastError_ = error.message;
        return error;
    };
    // The folders are searched on every open, so a data link file added since the last open takes
    // effect.
    auto found = folders_.find(dataLinkName_);
    if (!found) {
        return fail(common::makeError(common::ErrorCode::kUnavailable,
                                      "Arquivo de conexão não encontrado: " + dataLinkName_));
    }
    auto file = readDataLinkFile(*found);
    if (!file) return fail(file.error());
    auto target = connectionTargetFor(*file, timeout);
    if (!target) return fail(target.error());
    if (target->backend == Backend::kSqlite) {
        std::error_code ec;
        // symlink_status counts a dangling link as existing, so a file is never created through
        // it; the link then fails the regular-file check. Without create, a missing file fails
        // that check too, so SQLite is never asked to make one.
        const bool exists =
            std::filesystem::exists(std::filesystem::symlink_status(target->sqliteFile, ec));
        if (!exists && create != nullptr) {
            if (auto made = createPrivateFile(target->sqliteFile, *create); !made) {
                return fail(made.error());
            }
            created = true;
        } else if (!std::filesystem::is_regular_file(target->sqliteFile, ec)) {
            return fail(common::makeError(common::ErrorCode::kUnavailable,
                                          "Banco de dados não encontrado: " + target->describe()));
        }
    }
    auto factory = backendFactory(target->backend);
    if (!factory) return fail(factory.error());
    try {
        session_ = std::make_unique<soci::session>(**factory, target->connectString);
        if (target->backend == Backend::kSqlite) useWriteAheadLog(*session_);
    } catch (const soci::soci_error& e) {
        return fail(common::makeError(common::ErrorCode::kUnavailable, e.get_error_message()));
    }
    // This stays empty for other back ends, so sqliteFile() returns nothing for them.
    sqliteFile_ = target->backend == Backend::kSqlite ? target->sqliteFile : "";
    lastError_.clear();
    return common::Ok{};
}

bool DatabaseConnection::connected() const {
    return session_ && session_->is_connected();
}

void DatabaseConnection::close() {
    // States are cleared first, since their statements belong to the session.
    sessionStates_.clear();
    session_.reset();
    sqliteFile_.clear();
}

common::Status DatabaseConnection::run(const std::function<void(soci::session&)>& work) {
    // An open session is used as it is: asking the server whether it is still there costs a
    // round trip per call. A session found dropped is reopened once and the work run again.
    for (int attempt = 0;; ++attempt) {
        // This is also reached on the retry, because close left session_ empty after a lost
        // session.
        if (!session_) {
            if (auto opened = open(); !opened) return opened;
        }
        try {
            work(*session_);
            return common::Ok{};
        } catch (const soci::soci_error& e) {
            // A statement that failed half way is not trusted again.
            sessionStates_.clear();
            // Only a dropped session earns a second attempt. An error on a live session returns at
            // once, and a second loss or a failing reopen ends the loop. Example: attempt 0 loses
            // the server and close runs; attempt 1 reopens and runs work again.
            const bool lost = !session_->is_connected();
            if (lost) close();
            if (!lost || attempt > 0) {
                return common::makeError(common::ErrorCode::kUnavailable, e.get_error_message());
            }
        }
    }
}

std::optional<std::filesystem::path> DatabaseConnection::sqliteFile() const {
    if (!connected() || sqliteFile_.empty()) return std::nullopt;
    return sqliteFile_;
}

DatabaseConnections::DatabaseConnections(const std::filesystem::path& programDirectory)
    : DatabaseConnections(DataLinkFolders::standard(programDirectory)) {}

DatabaseConnections::DatabaseConnections(const DataLinkFolders& folders)
    : catalogue_(kCatalogueDataLink, folders),
      events_(kEventsDataLink, folders),
      log_(kLogDataLink, folders) {}

DatabaseConnections::~DatabaseConnections() {
    shutdown();
}

void DatabaseConnections::openAtStartUp() {
    // Each failure is kept in that connection's lastError and is otherwise ignored.
    for (DatabaseConnection* c : {&catalogue_, &events_, &log_}) (void)c->open();
}

// The order is catalogue, then log, then events.
void DatabaseConnections::shutdown() {
    catalogue_.close();
    log_.close();
    events_.close();
}

}  // namespace vellumark::catalog
