#pragma once
// How the web viewer opens a report: the path must name a report data file inside the
// archive root, then the access check decides (writing its audit row unless this open only
// restores one already audited) and the core's checked open opens it with the user's
// field-blocking rules. Every refusal gives the same message, so refusals never map the
// archive.
#include <filesystem>
#include <string>

#include "core/catalog/access_grant.h"
#include "core/catalog/audit.h"
#include "core/common/result.h"
#include "core/store/report_document.h"
#include "core/store/store_session.h"
#include "server/guarded_catalogue.h"

namespace vellumark::server::web {

struct WebReport {
    std::filesystem::path file;  // canonical, inside the archive root
    catalog::AccessGrant grant;  // allowed, with the user's rules and their blocker
    store::ReportDocument document;
};

// `relative`: the report's path inside `root` with "/" separators. `audit` is kAlreadyWritten
// when the open restores one the user made before (on another server of the session, or
// closed here to make room). A refusal is an error with code kRefused; a report that does
// not open gives its own message.
common::Result<WebReport> openWebReport(GuardedCatalogue& catalogue,
                                        const std::filesystem::path& root,
                                        const std::string& userCode, const std::string& relative,
                                        store::StoreSession& session, catalog::AuditRow audit);

}  // namespace vellumark::server::web
