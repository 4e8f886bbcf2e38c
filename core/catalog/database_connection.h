#pragma once
// One database of the archive, described by a data link file (see DataLinkFolders for where it
// is looked for). A connection that cannot be opened stays closed; callers decide whether that
// is shown. SQL runs only through `run`, the one place where database errors become values.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "core/common/result.h"

namespace soci {
class session;
}

namespace vellumark::catalog {

inline constexpr std::chrono::seconds kDefaultConnectTimeout{15};

inline constexpr const char* kCatalogueDataLink = "Vellumark.udl";
inline constexpr const char* kEventsDataLink = "VellumarkEventos.udl";
inline constexpr const char* kLogDataLink = "VellumarkLog.udl";

// Where data link files are looked for: beside the program, then the user's config folder,
// then the system folder. When the system folder holds the catalogue's or the events
// database's data link file, the workstation is the administrator's: data link files are then
// taken from the system folder first, then beside the program, and the user's are ignored.
struct DataLinkFolders {
    std::filesystem::path program;  // may be empty when unknown
    std::filesystem::path user;
    std::filesystem::path system;

    // The user's config folder and /etc/vellumark.
    static DataLinkFolders standard(std::filesystem::path programDirectory);
    bool administratorManaged() const;
    std::optional<std::filesystem::path> find(std::string_view dataLinkName) const;
};

// Who may use a SQLite file that `openOrCreate` makes: its owner only (0600), or also the
// members of `group`, who may read it (0640).
struct NewSqliteFile {
    std::optional<std::string> group;
};

class DatabaseConnection {
  public:
    // `dataLinkName`: "Vellumark.udl" and the like; looked up anew at every open.
    DatabaseConnection(std::string dataLinkName, DataLinkFolders folders);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    // Opens when closed. A missing SQLite file is an unreachable database. The error text never
    // holds a password. A SQLite database is switched to write-ahead logging with
    // synchronous=NORMAL, and waits up to `timeout` on a file another process is writing.
    common::Status open(std::chrono::seconds timeout = kDefaultConnectTimeout);
    // `open`, for setting a database up: a missing SQLite file is created first, with the
    // access `access` gives it, before any data reaches it. True when the file was created.
    common::Result<bool> openOrCreate(const NewSqliteFile& access,
                                      std::chrono::seconds timeout = kDefaultConnectTimeout);
    bool connected() const;
    void close();

    // Runs `work` on the session, opening it first when closed. A database error (or the
    // failed open) comes back as kUnavailable with the database's own text. When the server
    // had dropped the session, it is reopened and `work` runs once more, so `work` must
    // start its results afresh.
    common::Status run(const std::function<void(soci::session&)>& work);

    // What a caller keeps for the open session, such as a prepared statement and the variables
    // it binds, so a query run at every access check is parsed and planned once. One object
    // of each type, made by `make` (returning std::unique_ptr<State>) when missing; used from
    // inside `run`. Dropped before the session closes and after any failed call.
    class SessionState {
      public:
        virtual ~SessionState() = default;
    };
    template <typename State, typename Make>
    State& sessionState(Make&& make) {
        std::unique_ptr<SessionState>& slot = sessionStates_[std::type_index(typeid(State))];
        if (!slot) slot = make();
        return static_cast<State&>(*slot);
    }

    // The database file when this is an open SQLite connection.
    std::optional<std::filesystem::path> sqliteFile() const;

    const std::string& dataLinkName() const { return dataLinkName_; }
    // The last open error, for messages that show it.
    const std::string& lastError() const { return lastError_; }

  private:
    common::Status openWith(std::chrono::seconds timeout, const NewSqliteFile* create,
                            bool& created);

    std::string dataLinkName_;
    DataLinkFolders folders_;
    std::unique_ptr<soci::session> session_;
    // After session_, so its statements go first.
    std::unordered_map<std::type_index, std::unique_ptr<SessionState>> sessionStates_;
    std::filesystem::path sqliteFile_;
    std::string lastError_;
};

// The three connections of the archive. Destroying it disconnects the catalogue, the log and
// the events database, in that order.
class DatabaseConnections {
  public:
    explicit DatabaseConnections(const std::filesystem::path& programDirectory);
    explicit DatabaseConnections(const DataLinkFolders& folders);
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

}  // namespace vellumark::catalog
