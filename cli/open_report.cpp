#include "cli/open_report.h"

#include "core/common/paths.h"

namespace vellumark::cli {

std::optional<store::ReportDocument> openReportForCommand(const std::string& path,
                                                          store::StoreSession& session,
                                                          common::Interaction& interaction) {
    auto document = store::ReportDocument::open(common::pathFromOutside(path), session);
    if (!document) {
        interaction.showMessage(document.error().message);
        return std::nullopt;
    }
    return std::move(*document);
}

std::optional<store::StoreSession> startSessionForCommand(common::Interaction& interaction) {
    auto session = store::StoreSession::create();
    if (!session) {
        interaction.showMessage(session.error().message);
        return std::nullopt;
    }
    return std::move(*session);
}

}  // namespace vellumark::cli
