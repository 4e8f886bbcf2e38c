#include "cli/open_report.h"

#include "cli/command_catalogue.h"
#include "core/common/paths.h"

namespace vellumark::cli {

std::optional<store::ReportDocument> openReportForCommand(const std::string& path,
                                                          store::StoreSession& session,
                                                          common::Interaction& interaction,
                                                          PageTextUse use,
                                                          render::FieldBlocker* blocker) {
    std::filesystem::path file = common::pathFromOutside(path);
    auto catalogue = CommandCatalogue::start(interaction);
    if (!catalogue) return std::nullopt;
    auto opened = catalog::openCheckedReport(catalogue->access().check(file),
                                             catalog::ReportSource::local(file), session,
                                             interaction, {.use = use});
    if (!opened) {
        interaction.showMessage(opened.error().message);
        return std::nullopt;
    }
    if (blocker != nullptr) *blocker = std::move(opened->blocker);
    return std::move(opened->document);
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
