#pragma once
// The operations of the report service over an archive folder and the catalogue. Every
// operation that touches a report checks, on each call, that the connection is live and the
// user's, that the path lies inside the archive root, and that the access check allows it;
// pages for a user with blocking rules are masked before they are packed.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/common/result.h"
#include "core/remote/soap_envelope.h"
#include "server/connection_table.h"
#include "server/guarded_catalogue.h"
#include "server/hash_check_limit.h"
#include "server/login_throttle.h"
#include "server/open_reports.h"
#include "server/users_file.h"

namespace vellumark::server {

// What one call answered, for the log line: never a password or page content.
struct CallOutcome {
    std::string user;
    std::string status;  // "ok", "refused", a status code, or "fault"
};

// What a site may set: how many password checks run at once and how long connections live.
struct ServiceSettings {
    int maxHashChecks = HashCheckLimit::defaultFromMemory();
    ConnectionLifetimes lifetimes;
    WallClock clock = [] { return std::chrono::system_clock::now(); };
    // The clock the login throttle's waits run by.
    std::function<LoginThrottle::Clock::time_point()> throttleClock = LoginThrottle::Clock::now;
};

class ReportService {
  public:
    // `archiveRoot` must exist; it is resolved once (links followed).
    ReportService(const std::filesystem::path& archiveRoot, GuardedCatalogue& catalogue,
                  const UsersFile& users, ServiceSettings settings = {});

    // Answers one parsed request. An error is a client fault whose message is the fault string.
    common::Result<remote::SoapMessage> handle(const remote::SoapMessage& call,
                                               const std::string& peerAddress,
                                               CallOutcome& outcome);

    // Every password check of this service goes through it.
    const HashCheckLimit& hashChecks() const { return hashChecks_; }
    HashCheckLimit& hashChecks() { return hashChecks_; }

    // What the web viewer shares with the SOAP calls: one archive root, one catalogue, one
    // users file and one login throttle, so a front cannot be used to get round the other.
    const std::filesystem::path& archiveRoot() const { return root_; }
    GuardedCatalogue& catalogue() { return catalogue_; }
    const UsersFile& users() const { return users_; }
    LoginThrottle& throttle() { return throttle_; }
    LoginThrottle::Clock::time_point throttleNow() const { return throttleClock_(); }

  private:
    common::Result<remote::SoapMessage> logIn(const remote::SoapMessage& call,
                                              const std::string& peer, CallOutcome& outcome);
    common::Result<remote::SoapMessage> getRelatorio(const remote::SoapMessage& call,
                                                     CallOutcome& outcome);
    remote::SoapMessage abreRelatorio(const remote::SoapMessage& call, CallOutcome& outcome);
    common::Result<remote::SoapMessage> getPagina(const remote::SoapMessage& call,
                                                  CallOutcome& outcome);
    common::Result<remote::SoapMessage> executaNovaQueryFacil(const remote::SoapMessage& call,
                                                              CallOutcome& outcome);
    // The report at `path` that connection `id` of `userCode` may read, with its status as the
    // path check found it and its grant, or the fault of an unauthorised open.
    struct Allowed {
        std::filesystem::path report;
        struct stat status {};
        catalog::AccessGrant grant;
    };
    common::Result<Allowed> authorised(const remote::SoapMessage& call, const std::string& path,
                                       CallOutcome& outcome);

    // The grant of `report` on connection `id`: a fresh access check (which writes its audit
    // row) when `fresh` or when this server has none in memory, which it then replaces.
    std::optional<catalog::AccessGrant> access(std::int32_t id, const std::string& userCode,
                                               const std::filesystem::path& report, bool fresh);

    std::filesystem::path root_;
    GuardedCatalogue& catalogue_;
    const UsersFile& users_;
    HashCheckLimit hashChecks_;
    ConnectionTable connections_;
    LoginThrottle throttle_;
    std::function<LoginThrottle::Clock::time_point()> throttleClock_;
    OpenReports reports_{64};
};

}  // namespace vellumark::server
