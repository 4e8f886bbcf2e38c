#pragma once
// The web viewer's sessions, kept in the catalogue (table SESSOESWEB, beside the connection
// table) so that every server on a shared catalogue serves one session. The row keeps the
// SHA-256 of the session id, never the id. A session ends when idle for the idle lifetime or
// after its absolute lifetime, on whichever server; every login sweeps ended rows. The
// reports a session opened are kept beside it (SESSOESWEBRELATORIOS) under random handles.
#include <chrono>
#include <optional>
#include <string>

#include "core/common/result.h"
#include "server/connection_table.h"
#include "server/guarded_catalogue.h"

namespace vellumark::server::web {

struct SessionLifetimes {
    std::chrono::seconds idle = std::chrono::minutes(30);
    std::chrono::seconds absolute = std::chrono::hours(12);
};

struct WebSession {
    std::string hash;  // hex SHA-256 of the id: the key of every row of the session
    std::string userCode;
    std::string csrf;
};

inline constexpr const char* kSessionExpired = "Sessão expirada; entre de novo";
inline constexpr const char* kNoSession = "Sessão ausente; entre com usuário e senha";

class WebSessions {
  public:
    WebSessions(GuardedCatalogue& catalogue, SessionLifetimes lifetimes, WallClock clock);

    // A new session of `userCode` (whose password was verified) and its id (64 hex digits),
    // or the error when the catalogue cannot record it.
    common::Result<std::pair<std::string, WebSession>> create(const std::string& userCode);
    // The live session `id` names, counted as used now; kNoSession for an unknown id,
    // kSessionExpired for one that ended (its rows are then removed).
    common::Result<WebSession> find(const std::string& id);
    void end(const WebSession& session);

    // Records `handle` (32 hex digits) of the report at `path` (relative to the archive root).
    common::Status addReport(const WebSession& session, const std::string& handle,
                             const std::string& path);
    // The report path of `handle` in `session`, if the session opened it.
    std::optional<std::string> reportPath(const WebSession& session, const std::string& handle);
    void removeReport(const WebSession& session, const std::string& handle);

  private:
    void remove(const std::string& hash);

    GuardedCatalogue& catalogue_;
    SessionLifetimes lifetimes_;
    WallClock clock_;
};

// `bytes` random bytes as lower-case hex.
std::string randomHex(std::size_t bytes);
// The hex SHA-256 of `text`.
std::string sha256Hex(const std::string& text);

}  // namespace vellumark::server::web
