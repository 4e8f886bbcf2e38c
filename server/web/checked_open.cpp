/*
 * Opens a report for the web viewer through three checks. The relative path must resolve to a
 * report data file inside the archive root, the catalogue's access check must allow the user, and
 * the core's checked open must succeed. Questions during the access check and the open go to
 * ServerInteraction objects, which refuse each one.
 */
#include "server/web/checked_open.h"

#include "core/catalog/access_control.h"
#include "core/catalog/checked_open.h"
#include "core/remote/service_contract.h"
#include "server/archive_path.h"
#include "server/server_interaction.h"

namespace vellumark::server::web {
namespace {

constexpr const char* kProgramName = "vellumark-server";

// Returns the last '/'-separated component, so a refusal message names the file but never its
// folders.
std::string fileNameOf(const std::string& path) {
    auto cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

common::Result<WebReport> openWebReport(GuardedCatalogue& catalogue,
                                        const std::filesystem::path& root,
                                        const std::string& userCode, const std::string& relative,
                                        store::StoreSession& session, catalog::AuditRow audit) {
    // Every refusal, whatever its cause, returns this same kRefused error built from the user code
    // and file name.
    auto refused = [&] {
        return common::makeError(
            common::ErrorCode::kRefused,
            *remote::statusMessage(remote::kNotAuthorised, userCode, fileNameOf(relative)));
    };
    auto file = insideArchiveRelative(root, relative);
    if (!file || !isReportDataFile(*file)) return refused();
    // The access check comes first, so a refused user learns nothing about the file. It runs
    // at every open: rights and blocking rules changed since the last one apply from now.
    catalog::AccessGrant grant = catalogue.with([&](catalog::DatabaseConnections& dbs) {
        ServerInteraction ui;
        catalog::AccessControl check(dbs, ui, userCode, kProgramName);
        return check.check(*file, audit);
    });
    if (!grant.allowed) return refused();
    ServerInteraction ui;
    auto opened =
        catalog::openCheckedReport(grant, catalog::ReportSource::local(*file), session, ui);
    if (!opened) {
        // A refusal from the checked open is reported like the others; any other failure keeps its
        // own error.
        if (opened.error().code == common::ErrorCode::kRefused) return refused();
        return opened.error();
    }
    return WebReport{std::move(*file), std::move(grant), std::move(opened->document)};
}

}  // namespace vellumark::server::web
