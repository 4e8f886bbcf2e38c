#pragma once
// One database of the archive, described by a data link file found beside the program, in the
// user's config folder or in /etc/vellumark. A connection that cannot be opened stays closed;
// callers decide whether that is shown.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <soci/soci.h>

#include "core/common/result.h"

namespace vellumark::catalog {

inline constexpr std::chrono::seconds kDefaultConnectTimeout{15};

class DatabaseConnection {
  public:
    // `dataLinkName`: "Vellumark.udl" and the like; looked up anew at every open.
    DatabaseConnection(std::string dataLinkName, std::filesystem::path programDirectory);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    // Opens when closed. A missing SQLite file is an unreachable database unless
    // `createSqliteFile` (for setting a database up). The error text never holds a password.
    common::Status open(std::chrono::seconds timeout = kDefaultConnectTimeout,
                        bool createSqliteFile = false);
    bool connected() const;
    void close();

    // The open session, opening it first when closed; nullptr when that fails.
    soci::session* session();
    // Closes the session when the server dropped it, so the next use reconnects.
    void forgetIfLost();

    const std::string& dataLinkName() const { return dataLinkName_; }
    // The last open error, for messages that show it.
    const std::string& lastError() const { return lastError_; }

  private:
    std::string dataLinkName_;
    std::filesystem::path programDirectory_;
    std::unique_ptr<soci::session> session_;
    std::string lastError_;
};

// The three connections of the archive. Destroying it disconnects the catalogue, the log and
// the events database, in that order.
class DatabaseConnections {
  public:
    explicit DatabaseConnections(const std::filesystem::path& programDirectory);
    ~DatabaseConnections();

    // Opens every connection whose data link file exists; failures are left silent.
    void openAtStartUp();
    void shutdown();

    DatabaseConnection& catalogue() { return catalogue_; }
    DatabaseConnection& events() { return events_; }
    DatabaseConnection& log() { return log_; }

  private:
    DatabaseConnection catalogue_;
    DatabaseConnection events_;
    DatabaseConnection log_;
};

inline constexpr const char* kCatalogueDataLink = "Vellumark.udl";
inline constexpr const char* kEventsDataLink = "VellumarkEventos.udl";
inline constexpr const char* kLogDataLink = "VellumarkLog.udl";

}  // namespace vellumark::catalog
