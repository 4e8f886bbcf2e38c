#pragma once
// The one way the web viewer opens a report: the path must name a report data file inside
// the archive root, then the access check decides (writing its audit row unless this open
// only restores one already audited), and the user's field-blocking rules come with it. Every
// refusal gives the same message, so that refusals never map the archive.
#include <filesystem>
#include <string>

#include "core/catalog/field_blocking_rules.h"
#include "core/common/result.h"
#include "core/store/report_document.h"
#include "core/store/store_session.h"
#include "server/guarded_catalogue.h"

namespace vellumark::server::web {

struct CheckedReport {
    std::filesystem::path file;  // canonical, inside the archive root
    catalog::ArrayOfTgArrBloqCampos rules;
    store::ReportDocument document;
};

enum class OpenAudit {
    kWrite,     // an open the user asked for: the audit row is written
    kRestored,  // the same open again on another server of the session: no second row
};

// `relative`: the report's path inside `root` with "/" separators. A refusal is an error
// with code kRefused; a report that does not open gives its own message.
common::Result<CheckedReport> openCheckedReport(GuardedCatalogue& catalogue,
                                                const std::filesystem::path& root,
                                                const std::string& userCode,
                                                const std::string& relative,
                                                store::StoreSession& session, OpenAudit audit);

}  // namespace vellumark::server::web
