#include "cli/open_report.h"

#include "cli/command_catalogue.h"
#include "core/catalog/field_blocking.h"
#include "core/common/paths.h"
#include "core/export/extraction.h"

namespace vellumark::cli {

std::optional<store::ReportDocument> openReportForCommand(const std::string& path,
                                                          store::StoreSession& session,
                                                          common::Interaction& interaction,
                                                          PageTextUse use,
                                                          render::FieldBlocker* blocker) {
    std::filesystem::path file = common::pathFromOutside(path);
    auto catalogue = CommandCatalogue::start(interaction);
    if (!catalogue) return std::nullopt;
    catalog::AccessControl& access = catalogue->access();
    if (!access.VerificaSeguranca(file)) {
        interaction.showMessage(access.refusal(catalog::kRefusedOpenDialog));
        return std::nullopt;
    }
    const catalog::ArrayOfTgArrBloqCampos& rules = access.fieldBlockingRules();
    if (use == PageTextUse::kExported && !rules.empty()) {
        interaction.showMessage(
            "Você tem bloqueio de campos neste relatório, não poderá exportar dados...");
        return std::nullopt;
    }
    if (use == PageTextUse::kExtracted && !rules.empty()) {
        interaction.showMessage(std::string(exporting::kExtractionBlockedMessage));
        return std::nullopt;
    }
    if (blocker != nullptr) *blocker = catalog::fieldBlockerFor(rules);
    auto document = store::ReportDocument::open(file, session);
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
