/*
 * Opens a report for a command in a fixed order. It starts a work session, then the command
 * catalogue, then runs the catalogue's access check on the file and passes the result to the
 * checked open. A failed session or open shows its message through the interaction, and any
 * failure returns nothing. On success the session, document and field blocker are moved into one
 * CommandReport.
 */
#include "cli/open_report.h"

#include "cli/command_catalogue.h"
#include "core/common/paths.h"

namespace vellumark::cli {

std::optional<CommandReport> openReportForCommand(const std::string& path,
                                                  common::Interaction& interaction,
                                                  PageTextUse use) {
    auto session = startSessionForCommand(interaction);
    if (!session) return std::nullopt;
    // The typed path is turned into a filesystem path before it is checked or opened.
    std::filesystem::path file = common::pathFromOutside(path);
    auto catalogue = CommandCatalogue::start(interaction);
    if (!catalogue) return std::nullopt;
    auto opened = catalog::openCheckedReport(catalogue->access().check(file),
                                             catalog::ReportSource::local(file), *session,
                                             interaction, {.use = use});
    if (!opened) {
        interaction.showMessage(opened.error().message);
        return std::nullopt;
    }
    // The session is moved out together with the document, so the session stays with the report
    // for as long as the command runs.
    return CommandReport{std::move(*session), std::move(opened->document),
                         std::move(opened->blocker)};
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
